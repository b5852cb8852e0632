// The property list's rows, editors, choices and Edit commands.
#include "classlib/OrvoPropertyList.h"

#include "charset/Cp1252.h"
#include "platform/LanguageLibrary.h"
#include "platform/PastedTextFilter.h"
#include "platform/SysColor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMimeData>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>
#include <new>

namespace {

// Focus that moves to the drop-down's own popup, away with the whole
// window, or to the menu bar while a menu is used from the keyboard (the
// keys come back when it closes) ends no editing.
bool endsEditing(const QFocusEvent* event) {
  // Any other reason, such as a Tab or a click elsewhere, ends the edit.
  return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason &&
         event->reason() != Qt::MenuBarFocusReason;
}

// What an edit row takes: digits only with ES_NUMBER; with a limit, typing
// makes the text no longer than the limit or than it already is, so that a
// longer value given shows whole and can be shortened, never lengthened.
// Lengths are those of the text composed (a letter and its combining accent
// count once, as the value keeps them). The edit's own limit of characters
// is not used: setting it sets the text again, which moves the caret to the
// end and drops the undo history, and it would count an accent apart.
class EditRowValidator : public QValidator {
 public:
  EditRowValidator(QLineEdit* edit, bool digitsOnly) : QValidator(edit), digitsOnly_(digitsOnly) {
    // shown_ follows every change of text. Example: limit 5 and value "abcdefg" give most() 7;
    // typing an eighth character is refused, while deleting one makes shown_ 6, so the text can
    // only shrink towards the limit.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { shown_ = composedLength(text); });
  }
  // Before the edit is given `text`.
  void setLimit(UINT limit, const QString& text) {
    limit_ = limit;
    // The length is taken from the text about to be set, so the rule counts it from the start.
    shown_ = composedLength(text);
  }
  State validate(QString& input, int&) const override {
    // Any character outside '0'..'9', a minus sign or a space included, is refused; an empty text
    // passes.
    if (digitsOnly_ && std::any_of(input.cbegin(), input.cend(), [](QChar c) { return c < u'0' || c > u'9'; }))
      return Invalid;
    // A limit of 0 checks no length.
    return limit_ > 0 && composedLength(input) > most() ? Invalid : Acceptable;
  }
  // `text` pasted or dropped into `edit`, composed, cut to the room its
  // selection and the rest of the limit leave.
  QString fit(const QLineEdit* edit, const QString& text) const {
    const QString in = tallix::composedText(text);
    if (limit_ == 0) return in;
    QString kept = edit->text();
    // The pasted text replaces the selection, so the selection's length gives room back. Example:
    // limit 10 and "abcdef" with "cd" selected keep "abef", which leaves room for 6.
    if (edit->hasSelectedText()) kept.remove(edit->selectionStart(), edit->selectionLength());
    return CQXPastedTextFilter::CutToRoom(in, most() - composedLength(kept));
  }

 private:
  static qsizetype composedLength(const QString& text) { return tallix::composedText(text).size(); }
  qsizetype most() const { return std::max<qsizetype>(qsizetype(limit_), shown_); }

  bool digitsOnly_;
  UINT limit_ = 0;
  qsizetype shown_ = 0;  // the length of the text as it last changed
};

EditRowValidator* rulesOf(const QLineEdit* edit) {
  // The cast is null when the edit's validator is of another type; callers then skip the rule.
  return dynamic_cast<EditRowValidator*>(const_cast<QValidator*>(edit->validator()));
}

// Gives an edit row its limit before it is given `text`.
void setEditLimit(QLineEdit* edit, UINT limit, const QString& text) {
  if (EditRowValidator* rules = rulesOf(edit)) rules->setLimit(limit, text);
}

}  // namespace

COrvoPropertyEdit::COrvoPropertyEdit(COrvoPropertyListCtrl* list) : QLineEdit(list), list(list) {}

COrvoPropertyEdit::~COrvoPropertyEdit() = default;

void COrvoPropertyEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The base handler runs first, and the list is told only when the focus left for a reason that
  // ends editing.
  if (list && endsEditing(event)) list->SendMessage(COrvoPropertyListCtrl::WM_EDITOR_KILLFOCUS, WPARAM(this));
}

COrvoPropertyComboBox::COrvoPropertyComboBox(COrvoPropertyListCtrl* list) : QComboBox(list), list(list) {
  // Since the wheel gives no focus, a wheel over an unfocused drop-down goes to the ignore branch
  // below.
  setFocusPolicy(Qt::StrongFocus);  // the wheel gives no focus
}

COrvoPropertyComboBox::~COrvoPropertyComboBox() = default;

void COrvoPropertyComboBox::showPopup() {
  // The drop-down part is 300 pixels high.
  const int entry = count() > 0 ? std::max(view()->sizeHintForRow(0), 1) : std::max(fontMetrics().height(), 1);
  setMaxVisibleItems(std::max(300 / entry, 1));
  QComboBox::showPopup();
}

void COrvoPropertyComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (list && endsEditing(event)) list->SendMessage(COrvoPropertyListCtrl::WM_EDITOR_KILLFOCUS, WPARAM(this));
}

void COrvoPropertyComboBox::wheelEvent(QWheelEvent* event) {
  if (hasFocus())
    event->accept();  // swallowed: the choice stays
  else
    event->ignore();  // the list scrolls
}

void COrvoPropertyListCtrl::RegisterWindowClass() {
  static bool registered = false;
  // The static flag lets only the first call register the class.
  if (registered) return;
  registered = true;
  CLanguageLibrary::RegisterWidgetClass(QStringLiteral("OrvoPropertyList"), [](QWidget* parent, const QString&) {
    auto* list = new COrvoPropertyListCtrl;
    // When Create fails, the form is given a null widget.
    if (!list->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, QRect(), parent, 0)) return static_cast<QWidget*>(nullptr);
    return static_cast<QWidget*>(list);
  });
}

COrvoPropertyListCtrl::COrvoPropertyListCtrl() {
  // Each constructor calls this, so the first list made registers the class.
  RegisterWindowClass();
  setFocusPolicy(Qt::StrongFocus);
  // The brushes are made again in OnCreate; the line pen gets the button-face colour only there
  // and stays gray until then.
  windowBrush.CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  highlightBrush.CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  faceBrush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  // Every focus change in the application goes to onFocusChanged, which is how leaving the list
  // and its editors ends editing.
  connect(qApp, &QApplication::focusChanged, this, &COrvoPropertyListCtrl::onFocusChanged);
}

COrvoPropertyListCtrl::~COrvoPropertyListCtrl() {
  disconnect(qApp, &QApplication::focusChanged, this, &COrvoPropertyListCtrl::onFocusChanged);
  // The list owns each row and its editor through raw pointers and frees both here.
  for (COrvoPropertyItem* item : items) {
    delete item->editor;
    delete item;
  }
}

BOOL COrvoPropertyListCtrl::Create(DWORD style, const QRect& rect, QWidget* parent, UINT id) {
  setGeometry(rect);
  return CWnd::Create(style, parent, id);
}

int COrvoPropertyListCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  recreateColors();
  // 80 tenths of a point is 8 points.
  SetListFont(80, QStringLiteral("MS Sans Serif"), FALSE);
  updateScrolling();
  return 0;
}

void COrvoPropertyListCtrl::recreateColors() {
  windowBrush.CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  highlightBrush.CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  faceBrush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  linePen.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
}

COrvoPropertyItem* COrvoPropertyListCtrl::itemAt(int row) const {
  // Any row out of range, negative included, gives null.
  return row >= 0 && row < GetItemCount() ? items[size_t(row)] : nullptr;
}

COrvoPropertyComboBox* COrvoPropertyListCtrl::comboAt(int row) const {
  const COrvoPropertyItem* item = itemAt(row);
  return item && item->kind == COrvoPropertyItem::DropDownList ? qobject_cast<COrvoPropertyComboBox*>(item->editor)
                                                               : nullptr;
}

int COrvoPropertyListCtrl::AddItem(const COrvoPropertyItem& source) {
  auto* item = new (std::nothrow) COrvoPropertyItem(source);
  if (!item) return 0;
  // The copy's editor is reset, so an editor pointer in the caller's item is never taken over.
  item->editor = nullptr;
  if (item->kind == COrvoPropertyItem::EditField) {
    auto* edit = new COrvoPropertyEdit(this);
    edit->setFrame(true);
    // The validator is made after this setText, so its change hook misses the first text;
    // setEditLimit gives it the length.
    edit->setText(item->value);
    edit->setFont(listFont.font());
    // Only the ES_NUMBER bit of the style decides the digits rule.
    edit->setValidator(new EditRowValidator(edit, item->style & ES_NUMBER));
    setEditLimit(edit, item->textLimit, item->value);
    // Pasted text is cut to the room left, as one edit Undo takes back.
    new CQXPastedTextFilter(edit, [](const QLineEdit* row, const QString& text) {
      const EditRowValidator* rules = rulesOf(row);
      return rules ? rules->fit(row, text) : text;
    });
    // textEdited comes from the user's typing only, so setText from SetItemValue leaves the
    // modified flag alone.
    connect(edit, &QLineEdit::textEdited, this, [this] { modified = TRUE; });
    item->editor = edit;
  } else if (item->kind == COrvoPropertyItem::DropDownList) {
    auto* combo = new COrvoPropertyComboBox(this);
    combo->setFont(listFont.font());
    combo->setGeometry(0, 0, 100, 300);
    // activated comes from the user's choice only; setCurrentIndex does not emit it.
    connect(combo, &QComboBox::activated, this, [this] { modified = TRUE; });
    item->editor = combo;
  }
  if (item->editor) {
    // Each editor stays hidden and disabled until its row is shown for editing.
    item->editor->hide();
    item->editor->setEnabled(false);
  }
  items.push_back(item);
  updateScrolling();
  update();
  return GetItemCount() - 1;
}

BOOL COrvoPropertyListCtrl::RemoveAll() {
  std::vector<COrvoPropertyItem*> gone;
  // The rows are taken out first, so anything run while the focus moves or an editor is deleted
  // finds the list empty.
  gone.swap(items);
  for (COrvoPropertyItem* item : gone) {
    // The focus moves to the list before a focused editor is deleted.
    if (item->editor && item->editor->hasFocus()) SetFocus();
    delete item->editor;
    delete item;
  }
  updateScrolling();
  update();
  return TRUE;
}

QString COrvoPropertyListCtrl::editorValue(const COrvoPropertyItem* item, DWORD* data) const {
  if (auto* edit = qobject_cast<COrvoPropertyEdit*>(item->editor)) return edit->text();
  // A drop-down with no current entry (index -1) falls back to the stored value and leaves data as
  // it was.
  if (auto* combo = qobject_cast<COrvoPropertyComboBox*>(item->editor); combo && combo->currentIndex() >= 0) {
    if (data) *data = combo->currentData().toUInt();
    return combo->currentText();
  }
  return item->value;
}

BOOL COrvoPropertyListCtrl::GetItem(int row, COrvoPropertyItem* out) const {
  const COrvoPropertyItem* item = itemAt(row);
  if (!item || !out) return FALSE;
  out->kind = item->kind;
  out->style = item->style;
  out->data = item->data;
  out->label = item->label;
  // out->data was set from the row just above; a drop-down's current entry's data replaces it
  // here.
  out->value = editorValue(item, &out->data);
  out->textLimit = item->textLimit;
  return TRUE;
}

QLineEdit* COrvoPropertyListCtrl::GetEditField(int row) const {
  const COrvoPropertyItem* item = itemAt(row);
  return item && item->kind == COrvoPropertyItem::EditField ? qobject_cast<COrvoPropertyEdit*>(item->editor) : nullptr;
}

BOOL COrvoPropertyListCtrl::SetItemValue(int row, const QString& text) {
  COrvoPropertyItem* item = itemAt(row);
  if (!item) return FALSE;
  // The stored value changes for every kind of row, text-only rows included.
  item->value = text;
  // Neither call counts as the user's edit.
  if (auto* edit = qobject_cast<COrvoPropertyEdit*>(item->editor)) {
    setEditLimit(edit, item->textLimit, text);
    edit->setText(text);
  }
  if (auto* combo = qobject_cast<COrvoPropertyComboBox*>(item->editor))
    if (const int found = combo->findText(text, Qt::MatchExactly); found >= 0) combo->setCurrentIndex(found);
  redrawRow(row);
  return TRUE;
}

BOOL COrvoPropertyListCtrl::SetItemTextLimit(int row, UINT limit) {
  COrvoPropertyItem* item = itemAt(row);
  auto* edit = item ? qobject_cast<COrvoPropertyEdit*>(item->editor) : nullptr;
  if (!edit) return FALSE;
  item->textLimit = limit;
  setEditLimit(edit, limit, edit->text());
  return TRUE;
}

int COrvoPropertyListCtrl::InsertChoice(int row, const QString& text, int position, DWORD itemData) {
  COrvoPropertyComboBox* combo = comboAt(row);
  if (!combo) return -1;
  // Any position out of range appends: with 3 entries, position 7 or -1 gives 3.
  const int at = position < 0 || position > combo->count() ? combo->count() : position;
  combo->insertItem(at, text, QVariant::fromValue(uint(itemData)));
  return at;
}

BOOL COrvoPropertyListCtrl::SetChoiceIndex(int row, int position) {
  COrvoPropertyComboBox* combo = comboAt(row);
  if (!combo || position < 0 || position >= combo->count()) return FALSE;
  combo->setCurrentIndex(position);
  // The stored value follows the chosen entry's text.
  itemAt(row)->value = combo->itemText(position);
  if (rowVisible(row)) redrawRow(row);
  return TRUE;
}

BOOL COrvoPropertyListCtrl::SetChoiceByData(int row, DWORD itemData) {
  COrvoPropertyComboBox* combo = comboAt(row);
  if (!combo) return FALSE;
  const int found = combo->findData(QVariant::fromValue(uint(itemData)));
  // findData finds the first entry with that data.
  return found >= 0 && SetChoiceIndex(row, found);
}

int COrvoPropertyListCtrl::GetChoiceIndex(int row) const {
  const COrvoPropertyComboBox* combo = comboAt(row);
  return combo ? combo->currentIndex() : -1;
}

BOOL COrvoPropertyListCtrl::DeleteChoice(int row, int position) {
  COrvoPropertyComboBox* combo = comboAt(row);
  if (!combo || position < 0 || position >= combo->count()) return FALSE;
  combo->removeItem(position);
  return TRUE;
}

BOOL COrvoPropertyListCtrl::DeleteChoiceByData(int row, DWORD itemData) {
  COrvoPropertyComboBox* combo = comboAt(row);
  if (!combo) return FALSE;
  const int found = combo->findData(QVariant::fromValue(uint(itemData)));
  if (found < 0) return FALSE;
  const bool selected = found == combo->currentIndex();
  combo->removeItem(found);
  // When the removed entry was the current one, entry 0 is chosen through SetChoiceIndex, so the
  // stored value follows; with no entries left, nothing is chosen.
  if (selected && combo->count() > 0) SetChoiceIndex(row, 0);
  return TRUE;
}

BOOL COrvoPropertyListCtrl::ResetChoices(int row) {
  COrvoPropertyComboBox* combo = comboAt(row);
  if (!combo) return FALSE;
  // The stored value keeps the text of the last choice.
  combo->clear();
  return TRUE;
}

BOOL COrvoPropertyListCtrl::SetListFont(int pointSizeTenths, const QString& face, BOOL) {
  // When the font cannot be made, the editors and the list keep their fonts.
  if (!listFont.CreatePointFont(pointSizeTenths, face)) return FALSE;
  for (COrvoPropertyItem* item : items)
    if (item->editor) item->editor->setFont(listFont.font());
  setFont(listFont.font());
  // labelWidth 0 stands for the automatic third, so only a width set by FitLabelColumn is fitted
  // again.
  if (labelWidth)
    FitLabelColumn();
  else
    updateScrolling();
  update();
  return TRUE;
}

void COrvoPropertyListCtrl::FitLabelColumn() {
  const QFontMetrics metrics(listFont.font(), this);
  int widest = 0;
  for (const COrvoPropertyItem* item : items)
    widest = std::max(widest, metrics.horizontalAdvance(item->label) + metrics.height());
  labelWidth = widest;
  updateScrolling();
  update();
}

COrvoPropertyEdit* COrvoPropertyListCtrl::focusedEdit() const {
  // Every Edit command goes through this: the current row's edit, and only while it holds the
  // focus.
  const COrvoPropertyItem* item = itemAt(currentRow);
  if (!item || item->kind != COrvoPropertyItem::EditField) return nullptr;
  auto* edit = qobject_cast<COrvoPropertyEdit*>(item->editor);
  return edit && edit->hasFocus() ? edit : nullptr;
}

void COrvoPropertyListCtrl::Undo() {
  // Each command first checks its Can... query, which makes focusedEdit non-null for the call that
  // follows.
  if (!CanUndo()) return;
  focusedEdit()->undo();
  modified = TRUE;
}

void COrvoPropertyListCtrl::Cut() {
  if (!CanCopy()) return;
  focusedEdit()->cut();
  modified = TRUE;
}

void COrvoPropertyListCtrl::Clear() {
  // Clear needs a selection, as Cut does, so it never deletes at the caret.
  if (!CanCopy()) return;
  focusedEdit()->del();  // the selection, undoable
  modified = TRUE;
}

void COrvoPropertyListCtrl::Copy() {
  if (CanCopy()) focusedEdit()->copy();
}

void COrvoPropertyListCtrl::Paste() {
  if (!CanPaste()) return;
  COrvoPropertyEdit* edit = focusedEdit();
  const QString before = edit->text();
  if (CQXPastedTextFilter* paste = CQXPastedTextFilter::Of(edit)) paste->Paste();
  // The flag is set only when the text changed; a paste with no room left changes nothing.
  if (edit->text() != before) modified = TRUE;
}

void COrvoPropertyListCtrl::SelectAll() {
  if (CanSelectAll()) focusedEdit()->selectAll();
}

BOOL COrvoPropertyListCtrl::CanUndo() const {
  const COrvoPropertyEdit* edit = focusedEdit();
  return edit && edit->isUndoAvailable();
}

BOOL COrvoPropertyListCtrl::CanCopy() const {
  const COrvoPropertyEdit* edit = focusedEdit();
  return edit && edit->hasSelectedText();
}

BOOL COrvoPropertyListCtrl::CanPaste() const {
  if (!focusedEdit()) return FALSE;
  // Any text on the clipboard will do; the paste filter cuts it to fit later.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

BOOL COrvoPropertyListCtrl::CanSelectAll() const {
  const COrvoPropertyEdit* edit = focusedEdit();
  return edit && !edit->text().isEmpty();
}
