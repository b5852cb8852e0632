#include "platform/TypedText.h"

#include "charset/Cp1252.h"
#include "platform/Dialog.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

namespace tallix {

namespace {

constexpr UINT kMsgCharactersNotKept = 10517;  // "Le fichier ne peut pas enregistrer les caractères « %1 »..."

}  // namespace

bool refuseTextNotKept(const QString& text, QWidget* control) {
  const QStringList lost = charactersOutsideCp1252(text);
  if (lost.isEmpty()) return false;
  AfxMessageBox(CLanguageLibrary::FormatMessage(kMsgCharactersNotKept, lost.join(QLatin1Char(' '))),
                MB_OK | MB_ICONEXCLAMATION, control ? control->window() : nullptr);
  if (control) {
    control->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(control)) line->selectAll();
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(control)) lines->selectAll();
  }
  return true;
}

void exchangeTypedText(CDataExchange* pDX, int id, std::string* bytes) {
  QWidget* control = pDX->PrepareCtrl(id);
  auto* line = qobject_cast<QLineEdit*>(control);
  auto* lines = qobject_cast<QPlainTextEdit*>(control);
  if (!pDX->m_bSaveAndValidate) {
    if (line) line->setText(fromCp1252(*bytes));
    else if (lines) lines->setPlainText(fromCp1252(*bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    return;
  }
  QString value;
  if (line) value = line->text();
  else if (lines) value = lines->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  else return;
  if (refuseTextNotKept(value, control)) pDX->Fail();
  *bytes = toCp1252(value);
}

}  // namespace tallix
