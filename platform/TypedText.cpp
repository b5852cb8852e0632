/*
 * Converts text typed into dialog controls to and from the Windows-1252 bytes the program keeps.
 * Loading decodes the bytes into a line edit or a multi-line edit. Saving reads the control,
 * refuses the text through refuseTextNotKept when a character has no byte, and only then encodes
 * it.
 */
#include "platform/TypedText.h"

#include "charset/Cp1252.h"
#include "platform/Dialog.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocument>

namespace tallix {

namespace {

constexpr UINT kMsgCharactersNotKept = 10517;  // "Le fichier ne peut pas enregistrer les caractères « %1 »..."

// What a document's raw text holds between lines: paragraph and line
// separators, and the marks where a frame begins and ends.
bool isLineBreak(QChar ch) {
  const char16_t u = ch.unicode();
  return u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1;
}

}  // namespace

QString typedPlainText(const QTextDocument& document) {
  // toRawText leaves the separators and no-break spaces as they stand, so only the separators need
  // mapping here.
  QString text = document.toRawText();
  for (QChar& ch : text)
    if (isLineBreak(ch)) ch = QLatin1Char('\n');
  return text;
}

bool refuseTextNotKept(const QString& text, QWidget* control) {
  const QStringList lost = charactersOutsideCp1252(text);
  if (lost.isEmpty()) return false;
  // The lost characters are joined with spaces into the message, which is shown over the control's
  // window, or with no parent when there is no control.
  AfxMessageBox(CLanguageLibrary::FormatMessage(kMsgCharactersNotKept, lost.join(QLatin1Char(' '))),
                MB_OK | MB_ICONEXCLAMATION, control ? control->window() : nullptr);
  if (control) {
    // Focus and a full selection let the user's next keystroke replace the refused text.
    control->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(control)) line->selectAll();
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(control)) lines->selectAll();
  }
  return true;
}

void exchangeTypedText(CDataExchange* pDX, int id, std::string* bytes) {
  QWidget* control = pDX->PrepareCtrl(id);
  // qobject_cast gives null for a control of the other kind; when it is neither, loading sets
  // nothing and saving returns with `bytes` unchanged.
  auto* line = qobject_cast<QLineEdit*>(control);
  auto* lines = qobject_cast<QPlainTextEdit*>(control);
  if (!pDX->m_bSaveAndValidate) {
    // Stored "\r\n" pairs become '\n' for the multi-line edit; saving turns each break back into
    // "\r\n".
    if (line) line->setText(fromCp1252(*bytes));
    else if (lines) lines->setPlainText(fromCp1252(*bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    return;
  }
  QString value;
  if (line) value = line->text();
  else if (lines) value = typedPlainText(*lines->document()).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  else return;
  // The check runs on the typed text before encoding, so the message names the characters as the
  // user typed them.
  if (refuseTextNotKept(value, control)) pDX->Fail();
  *bytes = toCp1252(value);
}

}  // namespace tallix
