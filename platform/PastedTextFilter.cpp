#include "platform/PastedTextFilter.h"

#include "charset/Cp1252.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// Ends the edit's current undo step, as the edit's own paste does before
// and after its text: typing next to a paste is undone apart from it. A
// move of the caret ends the step; the caret and the selection are put
// back as they were.
void endUndoStep(QLineEdit* edit) {
  if (edit->text().isEmpty()) return;
  const int caret = edit->cursorPosition();
  const int start = edit->selectionStart();
  const int length = edit->selectionLength();
  edit->setCursorPosition(caret == 0 ? 1 : 0);
  if (length == 0) edit->setCursorPosition(caret);
  else if (caret == start) edit->setSelection(start + length, -length);
  else edit->setSelection(start, length);
}

// Text composed, cut to the room that `edit`'s limit of characters leaves
// beside what it keeps of its text.
QString fitToLimit(const QLineEdit* edit, const QString& text) {
  const qsizetype kept = edit->text().size() - edit->selectedText().size();
  return CQXPastedTextFilter::CutToRoom(tallix::composedText(text), qsizetype(edit->maxLength()) - kept);
}

}  // namespace

CQXPastedTextFilter::CQXPastedTextFilter(QLineEdit* edit, Fit fit)
    : QObject(edit), edit_(edit), fit_(fit ? std::move(fit) : Fit(fitToLimit)) {
  edit->installEventFilter(this);
}

CQXPastedTextFilter* CQXPastedTextFilter::Of(const QLineEdit* edit) {
  return edit ? edit->findChild<CQXPastedTextFilter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void CQXPastedTextFilter::Insert(const QString& text) {
  if (edit_->isReadOnly()) return;
  const QString fitted = fit_(edit_, text);
  if (fitted.isEmpty() && !edit_->hasSelectedText()) return;
  endUndoStep(edit_);
  edit_->insert(fitted);
  endUndoStep(edit_);
}

QString CQXPastedTextFilter::CutToRoom(QString text, qsizetype room) {
  if (text.size() <= room) return text;
  text.truncate(std::max<qsizetype>(room, 0));
  if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  return text;
}

void CQXPastedTextFilter::Paste(QClipboard::Mode mode) { Insert(QGuiApplication::clipboard()->text(mode)); }

bool CQXPastedTextFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
      Paste();
      return true;
    case QEvent::InputMethod: {
      auto* input = static_cast<QInputMethodEvent*>(event);
      const QString composed = tallix::composedText(input->commitString());
      if (composed == input->commitString()) return false;
      QInputMethodEvent instead(input->preeditString(), input->attributes());
      instead.setCommitString(composed, input->replacementStart(), input->replacementLength());
      QCoreApplication::sendEvent(edit_, &instead);
      input->accept();
      return true;
    }
    case QEvent::ContextMenu: {
      QPointer<QMenu> menu = edit_->createStandardContextMenu();
      if (!menu) return true;
      rewireEntry(menu, "&Paste", [this] { Paste(); });
      adjustContextMenu(menu);
      menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
      delete menu;
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
      if (!edit_->isReadOnly()) {
        edit_->deselect();
        edit_->setCursorPosition(edit_->cursorPositionAt(mouse->position().toPoint()));
        Paste(QClipboard::Selection);
      }
      return true;
    }
    case QEvent::Drop: {
      // Text dragged within the edit itself is its own already: the edit
      // moves or copies it as it does.
      auto* drop = static_cast<QDropEvent*>(event);
      if (edit_->isReadOnly() || drop->source() == edit_ || !drop->mimeData() || !drop->mimeData()->hasText())
        return false;
      edit_->deselect();
      edit_->setCursorPosition(edit_->cursorPositionAt(drop->position().toPoint()));
      Insert(drop->mimeData()->text());
      drop->acceptProposedAction();
      edit_->setFocus(Qt::MouseFocusReason);
      return true;
    }
    default: return false;
  }
}

void CQXPastedTextFilter::adjustContextMenu(QMenu*) {}

void CQXPastedTextFilter::rewireEntry(QMenu* menu, const char* source, const std::function<void()>& run) {
  const QString wanted = QCoreApplication::translate("QLineEdit", source);
  for (QAction* action : menu->actions()) {
    // The shortcut follows a tab where the style shows one.
    if (action->text().section(QLatin1Char('\t'), 0, 0) != wanted) continue;
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    QObject::connect(action, &QAction::triggered, menu, run);
  }
}

void SetLineEditLimit(QLineEdit* edit, int limit) {
  if (!edit) return;
  edit->setMaxLength(limit);
  if (!CQXPastedTextFilter::Of(edit)) new CQXPastedTextFilter(edit);
}
