/*
 * Runs the icon view: the list control, its three formats, the menus it swaps in, and its
 * commands, keys, context menu and drag and drop. The message map sends each command and list
 * notification to a handler here and passes the rest on to CQXContentsView. OnCreate makes the
 * list in the run's format, changes the menus, then applies the format; OnDestroy stops drag
 * feedback, saves column widths and puts the menus back. The format lives in g_listFormat, shared
 * by every view and changed by each OnView handler. While a drag is over the view, OnDragOver sets
 * one drop-highlighted entry and a scroll timer that OnTimer serves; OnDrop and OnDragLeave end
 * both.
 */
#include "app/QXIconView.h"

#include "app/AppServices.h"
#include "app/MenuPopups.h"
#include "app/QXAppMessages.h"
#include "app/QXDoc.h"
#include "app/QXTreeView.h"
#include "classlib/InternetShortcut.h"
#include "classlib/MenuHelpers.h"
#include "classlib/OrvoListCtrl.h"
#include "classlib/ProfileSettings.h"
#include "classlib/SettingsTable.h"
#include "datamodel/QXItemFactory.h"
#include "platform/CmdUI.h"
#include "platform/LanguageLibrary.h"
#include "platform/Menu.h"
#include "platform/RuntimeClass.h"
#include "platform/WinApp.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>

#include <new>

namespace {

// The Edit and entry commands are the document's.
constexpr UINT kCmdDelete = CQXDocCommands::ID_ENTRY_DELETE;
constexpr UINT kCmdEdit = CQXDocCommands::ID_ENTRY_EDIT;
constexpr UINT kCmdNew = CQXDocCommands::ID_ENTRY_NEW;
constexpr UINT kCmdEditOrNew = CQXDocCommands::ID_ENTRY_EDIT_OR_NEW;
constexpr UINT kCmdCopy = CQXDocCommands::ID_EDIT_COPY;
constexpr UINT kCmdCut = CQXDocCommands::ID_EDIT_CUT;
constexpr UINT kCmdPaste = CQXDocCommands::ID_EDIT_PASTE;
constexpr UINT kCmdUndo = CQXDocCommands::ID_EDIT_UNDO;
// changeMenus removes this View menu item and puts the three format commands in its place;
// restoreMenus removes them and inserts it again.
constexpr UINT kCmdSelectView = 22401;
constexpr UINT kCmdViewList = 22402;
constexpr UINT kCmdViewIcons = 22403;
constexpr UINT kCmdViewDetails = 22405;
// The message map gives this command a handler but no update handler, so its menu item is never
// checked.
constexpr UINT kCmdAutoArrange = 59397;
constexpr UINT kContextMenuId = 307;

// Read and written in the tallix::settings::kSettings section.
constexpr char kListFormatKey[] = "List Format";
constexpr char kColumn1Key[] = "LV Col1 Width";
constexpr char kColumn2Key[] = "LV Col2 Width";

// The format of the run; -1 until it was read.
int g_listFormat = -1;

// The stored numbers differ from ListFormat's: a stored 3 becomes kDetails (1), and a stored 0
// becomes kSmallIcons (2). The default 1, or any other value, becomes kLargeIcons (0).
int storedToFormat(int stored) {
  return stored == 0 ? CQXIconView::kSmallIcons : stored == 3 ? CQXIconView::kDetails : CQXIconView::kLargeIcons;
}

// This is the inverse of storedToFormat for all three formats, so kDetails goes to 3 and reads
// back as kDetails.
int formatToStored(int format) {
  return format == CQXIconView::kSmallIcons ? 0 : format == CQXIconView::kDetails ? 3 : 1;
}

}  // namespace

// The map is built once, on the first call. It is chained to the base view's map, so ids not
// listed here reach CQXContentsView. Cut shares Copy's update handler, so both are enabled under
// the same condition.
const CMessageMap& CQXIconView::messageMap() {
  static const CMessageMap map =
      MessageMapOf<CQXIconView>(CQXContentsView::messageMap())
          .command(kCmdViewIcons, &CQXIconView::OnViewIcons)
          .updateUI(kCmdViewIcons, &CQXIconView::OnUpdateViewFormat)
          .command(kCmdViewList, &CQXIconView::OnViewList)
          .updateUI(kCmdViewList, &CQXIconView::OnUpdateViewFormat)
          .command(kCmdViewDetails, &CQXIconView::OnViewDetails)
          .updateUI(kCmdViewDetails, &CQXIconView::OnUpdateViewFormat)
          .command(kCmdAutoArrange, &CQXIconView::OnViewAutoArrange)
          .command(kCmdEdit, &CQXIconView::OnEditItem)
          .updateUI(kCmdEdit, &CQXIconView::OnUpdateEditItem)
          .command(kCmdNew, &CQXIconView::OnNewItem)
          .updateUI(kCmdNew, &CQXIconView::OnUpdateNewItem)
          .command(kCmdEditOrNew, &CQXIconView::OnEditOrNew)
          .updateUI(kCmdEditOrNew, &CQXIconView::OnUpdateEditOrNew)
          .command(kCmdCopy, &CQXIconView::OnEditCopy)
          .updateUI(kCmdCopy, &CQXIconView::OnUpdateEditCopy)
          .command(kCmdCut, &CQXIconView::OnEditCut)
          .updateUI(kCmdCut, &CQXIconView::OnUpdateEditCopy)
          .command(kCmdPaste, &CQXIconView::OnEditPaste)
          .updateUI(kCmdPaste, &CQXIconView::OnUpdateEditPaste)
          .command(kCmdDelete, &CQXIconView::OnDelete)
          .updateUI(kCmdDelete, &CQXIconView::OnUpdateDelete)
          .command(kCmdUndo, &CQXIconView::OnEditUndo)
          .updateUI(kCmdUndo, &CQXIconView::OnUpdateEditUndo)
          .notify(LVN_BEGINDRAG, kListId, &CQXIconView::OnBeginDrag)
          .notify(NM_DBLCLK, kListId, &CQXIconView::OnDoubleClick)
          .notify(LVN_DELETEITEM, kListId, &CQXIconView::OnDeleteItem)
          .notify(LVN_GETDISPINFO, kListId, &CQXIconView::OnGetDispInfo);
  return map;
}

CQXIconView::CQXIconView(QWidget* parent) : CQXContentsView(parent) {}

// Each view writes the run-wide format when it goes, so every view writes the same value.
CQXIconView::~CQXIconView() {
  AppWriteProfileInt(tallix::settings::kSettings, kListFormatKey, formatToStored(GetListFormat()));
}

// The settings are read only once per run, with a default of 1 (large icons). After that, the
// OnView handlers change only the global.
int CQXIconView::GetListFormat() {
  if (g_listFormat < 0)
    g_listFormat = storedToFormat(AppGetProfileInt(tallix::settings::kSettings, kListFormatKey, 1));
  return g_listFormat;
}

CQXDoc* CQXIconView::document() const { return qobject_cast<CQXDoc*>(GetDocument()); }

// ---------------------------------------------------------------- creation

int CQXIconView::OnCreate(LPCREATESTRUCT cs) {
  if (CQXContentsView::OnCreate(cs) == -1) return -1;
  auto* list = new (std::nothrow) COrvoListCtrl;
  if (!list) return -1;
  const int format = GetListFormat();
  // This only picks the list's first style. applyFormat below then runs the matching OnView
  // handler, which also adds the columns for details.
  const DWORD type = format == kDetails ? LVS_REPORT : format == kSmallIcons ? LVS_SMALLICON : LVS_ICON;
  if (!list->Create(kListStyle | type, QRect(), this, kListId)) return -1;
  // list_ is set only after Create succeeds. Until then, every handler guarded by !list_ does
  // nothing.
  list_ = list;
  list_->setGeometry(rect());
  list_->SetImageList(GetAppImageList(FALSE), LVSIL_NORMAL);
  list_->SetImageList(GetAppImageList(TRUE), LVSIL_SMALL);
  setFocusProxy(list_);
  dropTarget_.Register(this);
  changeMenus();
  // This has to come after list_ is set, because each OnView handler returns early without a list.
  applyFormat(format);
  return 0;
}

void CQXIconView::OnDestroy() {
  // This kills the scroll timer and clears the drop highlight before the drop target is revoked.
  // Column widths are saved while the list still exists.
  endDragFeedback();
  dropTarget_.Revoke();
  saveColumnWidths();
  restoreMenus();
  CQXContentsView::OnDestroy();
}

void CQXIconView::changeMenus() {
  CMenu* view = GetMenuPopupByKey(kPopupView);
  // The three commands are inserted only when the select-view item was found and removed, so a
  // second call adds no duplicates.
  if (view && view->RemoveMenu(kCmdSelectView, MF_BYCOMMAND)) {
    view->InsertMenu(0, MF_BYPOSITION | MF_STRING, kCmdViewList, CLanguageLibrary::LoadString(10020));
    view->InsertMenu(1, MF_BYPOSITION | MF_STRING, kCmdViewIcons, CLanguageLibrary::LoadString(10021));
    view->InsertMenu(2, MF_BYPOSITION | MF_STRING, kCmdViewDetails, CLanguageLibrary::LoadString(10039));
    menuChanged_ = TRUE;
  }
  if (EditMenuEntryItem(kPopupEdit, FALSE)) menuChanged_ = TRUE;
}

void CQXIconView::restoreMenus() {
  if (!menuChanged_) return;
  menuChanged_ = FALSE;
  if (CMenu* view = GetMenuPopupByKey(kPopupView)) {
    bool removed = false;
    for (UINT id : {kCmdViewList, kCmdViewIcons, kCmdViewDetails})
      removed = view->RemoveMenu(id, MF_BYCOMMAND) || removed;
    if (removed)
      view->InsertMenu(0, MF_BYPOSITION | MF_STRING, kCmdSelectView, CLanguageLibrary::LoadString(10038));
  }
  EditMenuEntryItem(kPopupEdit, TRUE);
}

void CQXIconView::resizeEvent(QResizeEvent* event) {
  CQXContentsView::resizeEvent(event);
  if (list_) list_->setGeometry(rect());
}

QPoint CQXIconView::listPoint(QPoint viewPoint) const {
  // This maps view coordinates into the list viewport's for HitTest. Without a list, the point is
  // returned unchanged.
  return list_ ? list_->GetItemView()->viewport()->mapFrom(this, viewPoint) : viewPoint;
}

// ---------------------------------------------------------------- formats

void CQXIconView::saveColumnWidths() {
  // Widths are stored only while details are shown with both columns. Switching from icons to list
  // writes nothing.
  if (!list_ || (list_->GetStyle() & LVS_TYPEMASK) != LVS_REPORT || list_->GetColumnCount() < 2) return;
  AppWriteProfileInt(tallix::settings::kSettings, kColumn1Key, list_->GetColumnWidth(0));
  AppWriteProfileInt(tallix::settings::kSettings, kColumn2Key, list_->GetColumnWidth(1));
}

void CQXIconView::applyFormat(int format) {
  if (format == kDetails)
    OnViewDetails();
  else if (format == kSmallIcons)
    OnViewList();
  else
    OnViewIcons();
}

void CQXIconView::OnViewIcons() {
  if (!list_) return;
  saveColumnWidths();
  // Leaving details or list: the report and small-icon styles are cleared and auto-arrange is set.
  list_->ModifyStyle(LVS_REPORT | LVS_SMALLICON, LVS_AUTOARRANGE);
  list_->setGeometry(rect());
  g_listFormat = kLargeIcons;
}

void CQXIconView::OnViewList() {
  if (!list_) return;
  // The widths are saved before the report style goes, because saveColumnWidths checks for it.
  saveColumnWidths();
  list_->ModifyStyle(LVS_REPORT, LVS_SMALLICON | LVS_AUTOARRANGE);
  g_listFormat = kSmallIcons;
}

void CQXIconView::OnViewDetails() {
  if (!list_) return;
  list_->ModifyStyle(LVS_SMALLICON, LVS_REPORT);
  g_listFormat = kDetails;
  // Columns are added once per list, with widths from the settings (100 and 200 by default).
  // Entries made while icons were shown have no text callback for column 1, because insertEntry
  // sets it only when a second column exists; a refill remakes them so the details appear.
  if (list_->GetColumnCount() == 0) {
    using tallix::settings::kSettings;
    list_->InsertColumn(0, CLanguageLibrary::LoadString(10200), LVCFMT_LEFT, AppGetProfileInt(kSettings, kColumn1Key, 100));
    list_->InsertColumn(1, CLanguageLibrary::LoadString(10205), LVCFMT_LEFT, AppGetProfileInt(kSettings, kColumn2Key, 200));
    // A view being made is filled once, by whoever shows it.
    if (list_->GetItemCount() > 0) Refill();
  }
}

void CQXIconView::OnUpdateViewFormat(CCmdUI* ui) {
  // Any id other than icons or list counts as details. No command is checked while the list is
  // missing.
  const int format = ui->m_nID == kCmdViewIcons ? kLargeIcons : ui->m_nID == kCmdViewList ? kSmallIcons : kDetails;
  ui->SetRadio(list_ && GetListFormat() == format);
}

void CQXIconView::OnViewAutoArrange() {
  if (!list_) return;
  if (list_->GetStyle() & LVS_AUTOARRANGE)
    list_->ModifyStyle(LVS_AUTOARRANGE, 0);
  else
    list_->ModifyStyle(0, LVS_AUTOARRANGE);
}

// ---------------------------------------------------------------- opening and keys

void CQXIconView::OnDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const int item = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
  // A click on empty space gives -1, and a click on an entry other than the selected one opens
  // nothing. The message is posted, so the switch happens after this notification returns.
  if (item >= 0 && item == selectedIndex())
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(msgQXSwitchToView, WPARAM(item));
}

BOOL CQXIconView::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    const int index = selectedIndex();
    if (index >= 0)
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(msgQXSwitchToView, WPARAM(index));
    // Return is swallowed even when nothing is selected.
    return TRUE;
  }
  // GetKeyState is negative while a key is held, so only a plain Delete becomes the command;
  // Shift+Delete and Ctrl+Delete go on to the base.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE && GetKeyState(VK_SHIFT) >= 0 &&
      GetKeyState(VK_CONTROL) >= 0) {
    PostMessage(WM_COMMAND, kCmdDelete, 0);
    return TRUE;
  }
  return CQXContentsView::PreTranslateMessage(msg);
}

void CQXIconView::contextMenuEvent(QContextMenuEvent* event) {
  QPoint at = event->globalPos();
  if (event->reason() == QContextMenuEvent::Keyboard && list_) {
    QWidget* viewport = list_->GetItemView()->viewport();
    QRect icon;
    const int index = selectedIndex();
    // A menu opened from the keyboard appears at the centre of the selected entry's icon. When
    // nothing is selected or the rectangle can't be read, it appears at the viewport's origin.
    at = viewport->mapToGlobal(index >= 0 && list_->GetItemRect(index, &icon, LVIR_ICON) ? icon.center() : QPoint());
  }
  CWnd* owner = AfxGetMainWnd();
  // The main window owns the menu, so its commands go through its routing.
  TrackContextMenu(owner ? owner : this, at.x(), at.y(), kContextMenuId, TRUE);
}

// ---------------------------------------------------------------- commands

void CQXIconView::OnEditItem() {
  const int index = selectedIndex();
  if (selectedItemWithData())
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(msgQXSwitchToView, WPARAM(index));
}

void CQXIconView::OnUpdateEditItem(CCmdUI* ui) { ui->Enable(selectedItemWithData() != nullptr); }

// This returns 0 without a document or with a closed store. It uses the selected entry's data
// type, or else the tree selection's, and keeps it only when an item factory exists for that type.
int CQXIconView::newItemType() const {
  CQXDoc* doc = document();
  if (!doc || !doc->IsStoreOpen()) return 0;
  int type = 0;
  if (const EntryRecord* record = recordAt(selectedIndex())) {
    type = record->itemData;
  } else {
    TreeSelectionInfo selection;
    if (CQXTreeView* tree = GetTreeView(); tree && tree->GetSelection(&selection)) type = selection.itemData;
  }
  return HasItemFactory(type) ? type : 0;
}

void CQXIconView::OnNewItem() {
  if (!newItemType()) return;
  CWnd* main = AfxGetMainWnd();
  if (!main) return;
  // The tree selects the entry and takes the focus; its document makes the
  // new item there.
  const int index = selectedIndex();
  // These are sent, not posted, so the entry is selected and the pane switched before the posted
  // new-item command arrives.
  if (index >= 0) main->SendMessage(msgQXSwitchToView, WPARAM(index));
  main->SendMessage(msgQXSwitchToPane, 0);
  main->PostMessage(WM_COMMAND, kCmdNew, 0);
}

void CQXIconView::OnUpdateNewItem(CCmdUI* ui) { ui->Enable(newItemType() != 0); }

void CQXIconView::OnEditOrNew() {
  const EntryRecord* record = recordAt(selectedIndex());
  if (!record) return;
  // An entry with data, or a type that no factory makes, is edited; OnEditItem does nothing when
  // the entry has no data.
  if (hasData(record->path) || !newItemType())
    OnEditItem();
  else
    OnNewItem();
}

void CQXIconView::OnUpdateEditOrNew(CCmdUI* ui) { ui->Enable(selectedIndex() >= 0); }

void CQXIconView::OnEditCopy() {
  const EntryRecord* record = selectedItemWithData();
  CQXDoc* doc = document();
  if (record && doc) doc->CopyItemToClipboard(record->path.c_str(), record->itemData);
}

void CQXIconView::OnEditCut() {
  const EntryRecord* record = selectedItemWithData();
  CQXDoc* doc = document();
  // The delete is posted only when the copy succeeded, and OnDelete then acts on the entry still
  // selected.
  if (record && doc && doc->CopyItemToClipboard(record->path.c_str(), record->itemData))
    PostMessage(WM_COMMAND, kCmdDelete, 0);
}

void CQXIconView::OnUpdateEditCopy(CCmdUI* ui) { ui->Enable(selectedItemWithData() != nullptr); }

void CQXIconView::OnEditPaste() {
  const int index = selectedIndex();
  const EntryRecord* record = recordAt(index);
  CQXDoc* doc = document();
  // Pasting needs a selected entry with a nonzero data type and a clipboard item of that type.
  if (!record || !doc || record->itemData == 0 || !doc->ClipboardHasItem(record->itemData)) return;
  // The path is copied because the record belongs to the list and is freed whenever its entry is
  // deleted (OnDeleteItem).
  const std::string path = record->path;
  doc->GetCommands().PasteInto(path.c_str(), record->itemData, FALSE, doc->ReadClipboardItem());
  refillAndSelect(index);
}

void CQXIconView::OnUpdateEditPaste(CCmdUI* ui) {
  const EntryRecord* record = recordAt(selectedIndex());
  CQXDoc* doc = document();
  ui->Enable(record && doc && record->itemData != 0 && doc->ClipboardHasItem(record->itemData));
}

void CQXIconView::OnDelete() {
  const int index = selectedIndex();
  const EntryRecord* record = recordAt(index);
  CQXDoc* doc = document();
  if (!record || !doc || !hasData(record->path)) return;
  DWORD deleted = FALSE;
  // When the whole entry was deleted nothing is reselected; otherwise the slot at index stays and
  // is selected again.
  if (!doc->RemoveItem(record->path.c_str(), &deleted, TRUE)) return;
  // A default slot stays, without its data.
  refillAndSelect(deleted ? -1 : index);
}

void CQXIconView::OnUpdateDelete(CCmdUI* ui) {
  const EntryRecord* record = recordAt(selectedIndex());
  ui->Enable(record && hasData(record->path));
}

void CQXIconView::OnEditUndo() {
  if (CQXDoc* doc = document()) doc->GetCommands().OnEditUndo();
}

void CQXIconView::OnUpdateEditUndo(CCmdUI* ui) {
  if (CQXDoc* doc = document())
    doc->GetCommands().OnUpdateEditUndo(ui);
  else
    ui->Enable(FALSE);
}

// ---------------------------------------------------------------- drag and drop

void CQXIconView::OnBeginDrag(NMHDR*, LRESULT* result) {
  *result = 0;
  // This clears any highlight left over from an earlier drop.
  setDropHilite(-1);
  const int index = selectedIndex();
  const EntryRecord* record = recordAt(index);
  CQXDoc* doc = document();
  // Folders (kind 1) and items without data are not dragged.
  if (!doc || !record || record->kind == 1 || !hasData(record->path)) return;
  const std::string path = record->path;
  const int dataType = record->itemData;
  // Busy is cleared on every path after this, whether or not DragItem succeeds.
  doc->SetBusy(TRUE);
  BOOL moved = FALSE;
  if (DragItem(doc, path.c_str(), dataType, this, &moved)) {
    doc->ClearUndo();
    if (moved) {
      DWORD deleted = FALSE;
      doc->RemoveItem(path.c_str(), &deleted, FALSE);
      CQXTreeView* tree = GetTreeView();
      // The entry is removed here only when the tree no longer has its path; otherwise the sync in
      // refillAndSelect brings it up to date.
      if (!tree || !tree->FindPath(path.c_str())) RemoveEntryByPath(path.c_str());
    }
    refillAndSelect(index);
  }
  doc->SetBusy(FALSE);
}

void CQXIconView::setDropHilite(int index) {
  // This does nothing when the highlight hasn't changed, so repeated drag-overs on one entry cause
  // no redraw. At most one entry is highlighted.
  if (!list_ || index == dropHilite_) return;
  if (dropHilite_ >= 0) list_->SetItemState(dropHilite_, 0, LVIS_DROPHILITED);
  dropHilite_ = index;
  if (index >= 0) list_->SetItemState(index, LVIS_DROPHILITED, LVIS_DROPHILITED);
}

void CQXIconView::endDragFeedback() {
  if (scrollTimer_) KillTimer(scrollTimer_);
  scrollTimer_ = 0;
  setDropHilite(-1);
  dragged_.Forget();
}

DROPEFFECT CQXIconView::OnDragEnter(COleDataObject* data, DWORD keyState, QPoint point) {
  // This drops the description cached from an earlier drag, so it is read again from this drag's
  // data.
  dragged_.Forget();
  return OnDragOver(data, keyState, point);
}

DROPEFFECT CQXIconView::OnDragOver(COleDataObject* data, DWORD keyState, QPoint point) {
  // URLs are accepted anywhere, as copies, without a hit test.
  if (IsUrlDropAcceptable(data)) return DROPEFFECT_COPY;
  const int index = list_ ? list_->HitTest(listPoint(point)) : -1;
  // Over empty space the target is the tree's selection, the folder the view shows.
  int target = 0;
  if (const EntryRecord* record = recordAt(index)) {
    target = record->itemData;
  } else {
    TreeSelectionInfo selection;
    if (CQXTreeView* tree = GetTreeView(); tree && tree->GetSelection(&selection)) target = selection.itemData;
  }
  const ItemInfoBlock* info = dragged_.Get(data);
  if (!info || !CanDropItemOn(*info, target)) {
    setDropHilite(-1);
    return DROPEFFECT_NONE;
  }
  setDropHilite(index);
  // The timer starts on the first accepted drag-over and runs until endDragFeedback kills it.
  if (!scrollTimer_) scrollTimer_ = SetTimer(kScrollTimerId, kScrollPeriodMs);
  // Ctrl makes the drop a copy; otherwise it is a move.
  return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CQXIconView::OnDragLeave() { endDragFeedback(); }

BOOL CQXIconView::OnDrop(COleDataObject* data, DROPEFFECT dropEffect, QPoint) {
  // This is read before endDragFeedback resets dropHilite_ to -1.
  const int index = dropHilite_;
  endDragFeedback();
  if (CInternetShortcutReader().IsInternetShortcut(data)) {
    HandDroppedUrlToFrame(data);
    return TRUE;
  }
  CQXDoc* doc = document();
  CQXTreeView* tree = GetTreeView();
  if (!doc || !tree) return FALSE;
  TreeItemInfo target;
  target.mask = TreeItemInfo::kName | TreeItemInfo::kPath | TreeItemInfo::kDescription;
  if (index >= 0) {
    fillInfo(index, &target);
  } else {
    HTREEITEM caret = nullptr;
    if (!tree->GetSelectedItem(&caret) || !tree->GetItemInfo(caret, &target)) return FALSE;
  }
  // A target whose data type is 0 takes no drop.
  if (!target.itemData || !doc->InsertDroppedItem(data, dropEffect, target, FALSE)) return FALSE;
  // A program filed over another one replaced its node: the entry is gone.
  if (index < 0 || !tree->FindPath(target.path))
    refillAndSelect(-1);
  else
    UpdateEntry(index);
  return TRUE;
}

// Near an edge, the timer scrolls the list by one entry, using entry 0's size for all entries. The
// margin is an entry's height in small icons and half of it otherwise. Example: with entries 16
// high in small icons and a client top of 0, a cursor at y 5 is below 16, so the list scrolls by
// -16 vertically.
void CQXIconView::OnTimer(UINT_PTR id) {
  if (id != kScrollTimerId) {
    CQXContentsView::OnTimer(id);
    return;
  }
  if (!list_ || list_->GetItemCount() == 0) return;
  const QPoint cursor = list_->GetItemView()->viewport()->mapFromGlobal(GetMessagePos());
  QRect entry, client;
  list_->GetItemRect(0, &entry, LVIR_BOUNDS);
  list_->GetClientRect(&client);
  const bool small = (list_->GetStyle() & LVS_TYPEMASK) == LVS_SMALLICON;
  const int margin = small ? entry.height() : entry.height() / 2;
  QSize by(0, 0);
  if (cursor.x() < client.left() + margin)
    by.setWidth(-entry.width());
  else if (cursor.x() >= client.right() - margin)
    by.setWidth(entry.width());
  if (cursor.y() < client.top() + margin)
    by.setHeight(-entry.height());
  else if (cursor.y() >= client.bottom() - margin)
    by.setHeight(entry.height());
  if (by.width() || by.height()) list_->Scroll(by);
}

// This makes the view creatable through its runtime class.
void RegisterQXIconViewClass() { RegisterRuntimeClass(RUNTIME_CLASS(CQXIconView)); }
