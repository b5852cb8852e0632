#include "platform/CalcTextEdit.h"

#include "charset/CalcCharset.h"
#include "charset/Cp1252.h"
#include "platform/CalcShownText.h"
#include "platform/ClipboardFormats.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// QLineEdit's own limit when none is set.
constexpr int kMaxEditLength = 32767;

CQXCalcTextEditFilter* filterOf(const QObject* edit) {
  return edit ? edit->findChild<CQXCalcTextEditFilter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// What goes in for `text` from other programs: its codes, as much of them
// as fits within the edit's limit, shown as the edit shows them.
QString fitCalcText(const QLineEdit* edit, const QString& text) {
  std::string codes = CalcEditCodesOf(edit, text);
  const CQXCalcTextEditFilter* filter = filterOf(edit);
  if (const int limit = filter ? filter->CodeLimit() : 0; limit > 0) {
    QString kept = edit->text();
    if (edit->hasSelectedText()) kept.remove(edit->selectionStart(), edit->selectionLength());
    std::string around;
    CalcCodesFromShownText(kept, edit->font(), &around);
    codes.resize(std::min(codes.size(), size_t(std::max(0, limit - int(around.size())))));
  }
  return CalcDisplayText(codes, edit->font());
}

// Whether the edit takes the key as typed text (as QLineEdit decides: no
// Control without Alt, a printable first character).
bool isTypedText(const QKeyEvent* key) {
  const QString text = key->text();
  if (text.isEmpty()) return false;
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
  const QChar first = text.front();
  return first.isPrint() || first.category() == QChar::Other_PrivateUse || first.category() == QChar::Other_Format ||
         (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

}  // namespace

void MakeCalcTextEdit(QLineEdit* edit, int maxCodes) {
  if (!edit || filterOf(edit)) return;
  // The limit counts codes, not the characters that show them (x̄ is two).
  if (maxCodes > 0) edit->setMaxLength(kMaxEditLength);
  edit->setValidator(new CQXCalcTextValidator(edit));
  new CQXCalcTextEditFilter(edit, maxCodes);  // the edit's child, watching it
}

void SetCalcEditCodes(QLineEdit* edit, std::string_view codes) {
  if (!edit) return;
  if (CQXCalcTextEditFilter* filter = filterOf(edit)) filter->SetGivenCodes(codes);
  edit->setText(CalcDisplayText(codes, edit->font()));
}

std::string GetCalcEditCodes(const QLineEdit* edit) {
  if (!edit) return {};
  const CQXCalcTextEditFilter* filter = filterOf(edit);
  return CalcEditedCodesIn(edit->font(), filter ? filter->GivenCodes() : std::string_view(), edit->text());
}

std::string CalcEditCodesOf(const QLineEdit* edit, const QString& text, bool* complete) {
  bool all = true;
  std::string codes;
  for (const CalcTextPiece& piece : SplitCalcPlainText(text, &all)) {
    switch (piece.kind) {
      case CalcTextPiece::kCode: codes.push_back(char(piece.value)); break;
      case CalcTextPiece::kTyped: {
        std::string typed;
        if (CalcCodesFromShownText(QString(tallix::cp1252ToUnicode(std::uint8_t(piece.value))), edit->font(), &typed))
          codes += typed;
        else all = false;
        break;
      }
      // One line only; tokens are a token editor's.
      case CalcTextPiece::kLineBreak:
      case CalcTextPiece::kToken: all = false; break;
    }
  }
  if (complete) *complete = all;
  return codes;
}

void CalcEditCopy(QLineEdit* edit, QClipboard::Mode mode) {
  // A password shows nothing of itself, so it gives nothing either.
  if (!edit || !edit->hasSelectedText() || edit->echoMode() != QLineEdit::Normal) return;
  std::string codes;
  CalcCodesFromShownText(edit->selectedText(), edit->font(), &codes);
  QGuiApplication::clipboard()->setText(tallix::textForOtherPrograms(CalcPlainText(codes)), mode);
}

void CalcEditCut(QLineEdit* edit) {
  if (!edit || edit->isReadOnly() || !edit->hasSelectedText() || edit->echoMode() != QLineEdit::Normal) return;
  CalcEditCopy(edit);
  edit->del();
}

void CalcEditPaste(QLineEdit* edit, QClipboard::Mode mode) {
  if (CQXCalcTextEditFilter* filter = filterOf(edit)) filter->Paste(mode);
}

CQXCalcTextValidator::CQXCalcTextValidator(QWidget* edit) : QValidator(edit), edit_(edit) {}

QValidator::State CQXCalcTextValidator::validate(QString& input, int& pos) const {
  const QFont font = edit_->font();
  std::string codes;
  if (!CalcCodesFromShownText(input, font, &codes)) return Invalid;
  if (const CQXCalcTextEditFilter* filter = filterOf(edit_);
      filter && filter->CodeLimit() > 0 && codes.size() > size_t(filter->CodeLimit()))
    return Invalid;
  // The text as the edit shows its codes: a sign typed in the form another
  // font shows it takes its code's place in the calculator fonts.
  const QString shown = CalcDisplayText(codes, font);
  if (shown != input) {
    std::string before;
    CalcCodesFromShownText(input.left(pos), font, &before);
    pos = int(std::min(CalcDisplayText(before, font).size(), shown.size()));
    input = shown;
  }
  return Acceptable;
}

namespace {

int shownCodeCount(const QLineEdit* edit) {
  std::string codes;
  CalcCodesFromShownText(edit->text(), edit->font(), &codes);
  return int(std::min<size_t>(codes.size(), INT_MAX));
}

}  // namespace

CQXCalcTextEditFilter::CQXCalcTextEditFilter(QLineEdit* edit, int maxCodes)
    : CQXPastedTextFilter(edit, fitCalcText), maxCodes_(std::max(maxCodes, 0)), shownCodes_(shownCodeCount(edit)) {
  // Known once the validator has taken the change, for the next one.
  connect(edit, &QLineEdit::textChanged, this, [this] { shownCodes_ = shownCodeCount(edit_); });
}

void CQXCalcTextEditFilter::SetGivenCodes(std::string_view codes) {
  given_ = codes;
  shownCodes_ = int(std::min<size_t>(codes.size(), INT_MAX));
}

int CQXCalcTextEditFilter::CodeLimit() const { return maxCodes_ > 0 ? std::max(maxCodes_, shownCodes_) : 0; }

bool CQXCalcTextEditFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Copy)) CalcEditCopy(edit_);
      else if (key->matches(QKeySequence::Cut)) CalcEditCut(edit_);
      else if (key->matches(QKeySequence::Paste)) Paste();
      else if (isTypedText(key) && typeShown(key->text())) key->accept();
      else {
        // Keys that select put the selection's text on the system's
        // selection clipboard.
        fixSelectionLater();
        return false;
      }
      return true;
    }
    case QEvent::InputMethod: {
      // What an input method commits is typed text; its pre-edit text still
      // goes to the edit, after the commit as the edit takes it.
      auto* input = static_cast<QInputMethodEvent*>(event);
      if (forwarding_ || input->replacementLength() != 0 || !typeShown(input->commitString())) return false;
      QInputMethodEvent rest(input->preeditString(), input->attributes());
      forwarding_ = true;
      QCoreApplication::sendEvent(edit_, &rest);
      forwarding_ = false;
      input->accept();
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) fixSelectionLater();
      break;
    case QEvent::MouseButtonDblClick: fixSelectionLater(); return false;
    default: break;
  }
  // Pastes, the context menu, the middle button and drops.
  return CQXPastedTextFilter::eventFilter(watched, event);
}

// Typed text that the validator would change as it goes in (a sign typed in
// the form another font shows it, typographic punctuation) goes in changed,
// as one edit of the edit's own: an edit whose validator changes its text
// forgets its undo history, so that Undo would take back nothing typed.
bool CQXCalcTextEditFilter::typeShown(const QString& typed) {
  const QValidator* validator = edit_->validator();
  if (typed.isEmpty() || edit_->isReadOnly() || !validator) return false;
  const QString before = edit_->text();
  const bool selected = edit_->hasSelectedText();
  const int from = selected ? edit_->selectionStart() : edit_->cursorPosition();
  const int to = selected ? from + edit_->selectionLength() : from;
  const QString typedIn = QString(before).replace(from, to - from, typed);
  if (typedIn.size() > edit_->maxLength()) return false;  // cut as the edit cuts it
  QString shown = typedIn;
  int caret = from + int(typed.size());
  // Refused here also where the edit itself would take it: once an Undo has
  // given it back a text beyond its limit, it refuses nothing until the next
  // change.
  if (validator->validate(shown, caret) == QValidator::Invalid) return true;
  if (shown == typedIn) return false;
  // The stretch that changes: at least what the key replaces, and what the
  // validator changed around it (the letter a bar typed after it joins).
  int start = 0;
  while (start < from && start < shown.size() && before[start] == shown[start]) ++start;
  int kept = 0;
  while (kept < before.size() - to && kept < shown.size() - start &&
         before[before.size() - 1 - kept] == shown[shown.size() - 1 - kept])
    ++kept;
  const int end = int(before.size()) - kept;
  if (end > start) edit_->setSelection(start, end - start);
  else edit_->setCursorPosition(start);
  edit_->insert(shown.mid(start, shown.size() - kept - start));
  edit_->setCursorPosition(caret);
  return true;
}

// The edit's own menu: its Copy and Cut give the text the calculator shows.
void CQXCalcTextEditFilter::adjustContextMenu(QMenu* menu) {
  rewireEntry(menu, "&Copy", [edit = edit_] { CalcEditCopy(edit); });
  rewireEntry(menu, "Cu&t", [edit = edit_] { CalcEditCut(edit); });
}

// The edit puts its raw text on the selection clipboard as the event ends;
// once it has, the text the calculator shows takes its place.
void CQXCalcTextEditFilter::fixSelectionLater() {
  if (!QGuiApplication::clipboard()->supportsSelection()) return;
  QMetaObject::invokeMethod(
      this,
      [edit = QPointer<QLineEdit>(edit_)] {
        if (edit && edit->hasSelectedText() &&
            QGuiApplication::clipboard()->text(QClipboard::Selection) == edit->selectedText())
          CalcEditCopy(edit, QClipboard::Selection);
      },
      Qt::QueuedConnection);
}
