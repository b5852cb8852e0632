/*
 * Shows the document's entries as a tree and keeps one TreeEntryRecord in each entry's item data,
 * with its name, value, user value and 8-bit text. Entries are reached by backslash paths,
 * resolved one component at a time through per-folder name indexes that are built on first lookup.
 * AddEntry reuses the folder it found for the previous entry and, when the flags ask, places the
 * entry by its text's comparison key. The deletion notification frees the record, drops the entry
 * from its folder's index and clears the folder cache. A selection change made by the keyboard
 * waits for a timer, while any other change refreshes the document's view at once; delete, undo,
 * context menu and drag and drop are all passed on to the document.
 */
#include "app/QXTreeView.h"

#include "app/AppServices.h"
#include "app/ItemTransfer.h"
#include "charset/CalcCharset.h"
#include "services/ProgramServices.h"
#include "app/QXDoc.h"
#include "classlib/InternetShortcut.h"
#include "classlib/MenuHelpers.h"
#include "datamodel/QXCalcItem.h"
#include "platform/CmdUI.h"
#include "platform/RuntimeClass.h"
#include "platform/StringCompare.h"
#include "platform/WinApp.h"

#include <QContextMenuEvent>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstring>
#include <new>

namespace {

// Posted by PreTranslateMessage for a plain Delete key and enabled by OnUpdateDelete.
constexpr UINT kCmdDelete = 22100;
// Routed to the document's command object by OnEditUndo and OnUpdateEditUndo.
constexpr UINT kCmdUndo = 57643;

// The record each entry carries in its item data; freed when the control
// deletes the entry.
struct TreeEntryRecord {
  int size = 16;
  std::string name;
  int value = 0;
  int userValue = 0;
  std::string text;  // the display text as 8-bit bytes, for ordering
  // The text's comparison key, made when the entry is first compared.
  std::string key;
  // False until sortKey builds key from text; setText sets it back to false.
  bool keyed = false;

  // Builds the key once and returns the cached copy on later calls, so a binary search in AddEntry
  // computes each sibling's key at most once.
  const std::string& sortKey() {
    if (!keyed) key = tallix::MakeTextCompareKey(text.c_str());
    keyed = true;
    return key;
  }
  // Assign text only through here: clearing keyed makes the next sortKey rebuild the key, and a
  // stale key would misplace later sorted inserts.
  void setText(const char* value) {
    text = value;
    keyed = false;
  }
};

// What an item without a record reads as.
const std::string kNoText;

// A null item gives null; otherwise whatever the item's data holds, which is null for an item that
// was inserted without a record.
TreeEntryRecord* recordOf(const CTreeCtrl& tree, HTREEITEM item) {
  return item ? reinterpret_cast<TreeEntryRecord*>(tree.GetItemData(item)) : nullptr;
}

// The calculator entry (images 0/1) also counts as a folder, so sorted placement passes over it
// and FindChild's type 1 accepts it.
bool isFolder(const CTreeCtrl& tree, HTREEITEM item) {
  int image = 0, selected = 0;
  tree.GetItemImage(item, image, selected);
  return image < 4;
}

// The components of an item path ("\A\B" -> A, B); FALSE without a '\'.
bool splitPath(const char* path, std::vector<std::string>* parts) {
  // A path with no backslash fails even when it is not empty, as "A" does; "\" succeeds with no
  // parts, which FindPath reads as the root entry.
  if (!path || !std::strchr(path, '\\')) return false;
  std::string part;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\') {
      // Empty components from doubled or trailing backslashes are dropped, so "\A\\B\" also yields
      // A, B. Parts are appended, so callers pass an empty vector.
      if (!part.empty()) parts->push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty()) parts->push_back(part);
  return true;
}

}  // namespace

// Built once and layered over the drag-and-drop base's map: reflected tree notifications, plus the
// delete and undo commands with their enable handlers.
const CMessageMap& CQXTreeView::messageMap() {
  static const CMessageMap map = MessageMapOf<CQXTreeView>(COrvoTreeViewDragDrop::messageMap())
                                     .notifyReflect(TVN_SELCHANGING, &CQXTreeView::OnSelChanging)
                                     .notifyReflect(TVN_SELCHANGED, &CQXTreeView::OnSelChanged)
                                     .notifyReflect(TVN_ITEMEXPANDING, &CQXTreeView::OnItemExpanding)
                                     .notifyReflect(TVN_DELETEITEM, &CQXTreeView::OnDeleteItem)
                                     .notifyReflect(TVN_BEGINDRAG, &CQXTreeView::OnTreeBeginDrag)
                                     .notifyReflect(NM_RCLICK, &CQXTreeView::OnRClick)
                                     .command(kCmdDelete, &CQXTreeView::OnDelete)
                                     .updateUI(kCmdDelete, &CQXTreeView::OnUpdateDelete)
                                     .command(kCmdUndo, &CQXTreeView::OnEditUndo)
                                     .updateUI(kCmdUndo, &CQXTreeView::OnUpdateEditUndo);
  return map;
}

CQXTreeView::CQXTreeView(QWidget* parent) : COrvoTreeViewDragDrop(parent) {}

CQXTreeView::~CQXTreeView() = default;

CQXDoc* CQXTreeView::GetQXDocument() const { return qobject_cast<CQXDoc*>(GetDocument()); }

BOOL CQXTreeView::OnCreateTree() {
  // AddEntry's image numbers and isFolder's test both index this list.
  GetTreeCtrl().SetImageList(GetAppImageList(TRUE), TVSIL_NORMAL);
  return TRUE;
}

// ---------------------------------------------------------------- entries

BOOL CQXTreeView::AddEntry(const TreeEntryDescription* entry) {
  // A null description fails before anything is looked up.
  if (!entry) return FALSE;
  char folder[256], name[64];
  // If the folder or the name can't be taken from the path, nothing is allocated or inserted.
  if (!GetItemFolderPath(entry->path, folder, sizeof folder) || !GetItemNameFromPath(entry->path, name, sizeof name))
    return FALSE;
  CTreeCtrl& tree = GetTreeCtrl();
  // Entries mostly come folder by folder: the last folder found is kept
  // until an entry goes.
  HTREEITEM parent = nullptr;
  // Top-level entries leave lastFolderItem_ null, so they always take the walk below, which costs
  // nothing for an empty part list.
  if (lastFolderItem_ && lastFolder_ == folder) {
    parent = lastFolderItem_;
  } else {
    std::vector<std::string> parts;
    splitPath(folder, &parts);
    for (const std::string& part : parts) {
      // Only folders may be parents (type 1), so an item that shares a folder's name is passed
      // over. A missing folder fails the whole add.
      parent = FindChild(parent, part.c_str(), 1);
      if (!parent) return FALSE;
    }
    lastFolder_ = folder;
    lastFolderItem_ = parent;
  }
  // Kind 1 gives 2 (folder), kind 2 gives 0 (calculator entry), and any other kind gives 4 (item);
  // the selected image is always the next one.
  const int image = entry->kind == 1 ? 2 : entry->kind == 2 ? 0 : 4;
  // Taken before the insert, because afterwards the parent always has children and kRedrawParent
  // could never apply.
  const bool parentWasEmpty = parent && !tree.ItemHasChildren(parent);
  // From here the record belongs to the item and is freed by OnDeleteItem; the only exception is a
  // failed insert, which deletes it here.
  TreeEntryRecord* record = new (std::nothrow) TreeEntryRecord;
  if (!record) return FALSE;
  record->name = name;
  record->value = entry->value;
  // The description's text need not be terminated, so strnlen stops at the array's 64 bytes.
  record->text.assign(entry->text, strnlen(entry->text, sizeof entry->text));

  HTREEITEM after = TVI_LAST;
  // An entry known to come in order is appended without weighing its text.
  const int order = (entry->flags & TreeEntryDescription::kInOrder)      ? 0
                    : (entry->flags & TreeEntryDescription::kAscending)  ? 1
                    : (entry->flags & TreeEntryDescription::kDescending) ? -1
                                                                         : 0;
  if (order) {
    // After the last item (folders passed over) whose text is not beyond
    // the new one; first when the first item already is.
    const std::string& key = record->sortKey();
    // Equal keys are never beyond, so a new entry goes after any siblings whose text compares
    // equal.
    auto beyond = [&](HTREEITEM item) {
      const int c = recordOf(tree, item)->sortKey().compare(key);
      return order > 0 ? c > 0 : c < 0;
    };
    QTreeWidget* widget = tree.GetTreeWidget();
    const int count = parent ? parent->childCount() : widget->topLevelItemCount();
    auto childAt = [&](int i) { return parent ? parent->child(i) : widget->topLevelItem(i); };
    // Trailing folders are skipped so that the fast check compares against the last real item.
    int lastItem = count - 1;
    while (lastItem >= 0 && isFolder(tree, childAt(lastItem))) --lastItem;
    // When there are no items among the children (no children at all, or only folders), this fails
    // and the search below ends with first = count and no item before it. The entry then goes
    // first, ahead of any folders.
    if (lastItem >= 0 && !beyond(childAt(lastItem))) {
      // The usual case: the store keeps its items in order.
      after = lastItem == count - 1 ? TVI_LAST : childAt(lastItem);
    } else {
      // The first item beyond the new one, by halving: the items stand in
      // order, so "beyond" is false up to some item and true from there on.
      int lo = 0, hi = count, first = count;
      // Example, ascending keys b, d, f and new c: mid 1 finds d beyond, so first = 1 and hi = 1;
      // mid 0 finds b not beyond, so lo = 1. The entry goes after b.
      while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        int j = mid;
        while (j < hi && isFolder(tree, childAt(j))) ++j;
        // Only folders remain in [mid, hi), so the answer lies to the left.
        if (j == hi) {
          hi = mid;
        } else if (beyond(childAt(j))) {
          first = j;
          hi = mid;
        } else {
          // Jumping past j also skips the folders the probe stepped over.
          lo = j + 1;
        }
      }
      // The entry goes after the last item before first, even when folders follow that item.
      // Without such an item it goes first.
      after = TVI_FIRST;
      for (int i = first - 1; i >= 0; --i) {
        if (!isFolder(tree, childAt(i))) {
          after = childAt(i);
          break;
        }
      }
    }
  }
  // The control shows CalcPlainText of the bytes, while the record keeps the raw bytes for
  // ordering and for GetItemInfo.
  HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                   CalcPlainText(record->text), image, image + 1, 0, 0,
                                   reinterpret_cast<LPARAM>(record), parent ? parent : TVI_ROOT, after);
  if (!item) {
    delete record;
    return FALSE;
  }
  // Only a folder whose index already exists is updated here; otherwise namesOf picks the entry up
  // on the first lookup. The key views record->name, which lives as long as the item.
  if (const auto folderNames = names_.find(parent); folderNames != names_.end())
    folderNames->second.emplace(record->name, item);
  SetEntryUserValue(item, entry->userValue);
  // Every new entry takes a change number, just as a text change does.
  noteChange(item);
  QTreeWidget* widget = tree.GetTreeWidget();
  if (entry->flags & TreeEntryDescription::kRedraw) widget->viewport()->update();
  if ((entry->flags & TreeEntryDescription::kRedrawParent) && parentWasEmpty) widget->viewport()->update();
  if (entry->flags & TreeEntryDescription::kSelect) {
    // The parent is expanded before the selection so that the selected entry is shown.
    if (parent) tree.Expand(parent, TVE_EXPAND);
    tree.SelectItem(item);
  }
  if (entry->flags & TreeEntryDescription::kExpand) tree.Expand(item, TVE_EXPAND);
  return TRUE;
}

void CQXTreeView::RemoveEntry(const char* path) {
  // A path that resolves to nothing is ignored. Cleanup of the record and the indexes happens in
  // OnDeleteItem.
  if (HTREEITEM item = FindPath(path)) GetTreeCtrl().DeleteItem(item);
}

BOOL CQXTreeView::RemoveAll() {
  // Cancelled first, so the timer can't refresh the view for an item that is about to go.
  cancelDelay();
  QTreeWidget* widget = GetTreeCtrl().GetTreeWidget();
  widget->setUpdatesEnabled(false);
  const BOOL done = GetTreeCtrl().DeleteAllItems();
  // Emptied after the delete so that no folder index outlives the items its keys point into.
  names_.clear();
  widget->setUpdatesEnabled(true);
  return done;
}

void CQXTreeView::SetEntryText(const char* path, const char* text) {
  HTREEITEM item = FindPath(path);
  // An item without a record still gets its displayed text changed below.
  if (!item || !text) return;
  if (TreeEntryRecord* record = recordOf(GetTreeCtrl(), item)) record->setText(text);
  GetTreeCtrl().SetItemText(item, CalcPlainText(text));
  noteChange(item);
}

void CQXTreeView::noteChange(HTREEITEM item) {
  // Pre-increment makes the first change number 1. Example: after 257 changes the deque holds
  // 2..257 and keptFrom_ is 1.
  changes_.emplace_back(++changeCount_, item);
  if (changes_.size() > kKeptChanges) {
    keptFrom_ = changes_.front().first;
    changes_.pop_front();
  }
}

BOOL CQXTreeView::GetChangedSince(std::uint64_t since, std::unordered_set<HTREEITEM>* items) const {
  items->clear();
  // With 2..257 kept, since = 1 is answerable but since = 0 is not, because change 1 is gone.
  // since = changeCount_ succeeds with an empty set.
  if (since < keptFrom_ || since > changeCount_) return FALSE;
  // The walk goes newest first and stops at the first number not above since. Repeated changes to
  // one item collapse into the set.
  for (auto change = changes_.rbegin(); change != changes_.rend() && change->first > since; ++change)
    items->insert(change->second);
  return TRUE;
}

BOOL CQXTreeView::SetEntryUserValue(HTREEITEM item, int value) {
  TreeEntryRecord* record = recordOf(GetTreeCtrl(), item);
  if (!record) return FALSE;
  record->userValue = value;
  return TRUE;
}

// A folder's names are gathered when it is first looked in, in one walk:
// filling the tree builds no index that no lookup may need.
const CQXTreeView::FolderNames& CQXTreeView::namesOf(HTREEITEM parent) const {
  if (const auto known = names_.find(parent); known != names_.end()) return known->second;
  const CTreeCtrl& tree = GetTreeCtrl();
  FolderNames& names = names_[parent];
  const QTreeWidgetItem* folder = parent;
  names.reserve(size_t(folder ? folder->childCount() : tree.GetTreeWidget()->topLevelItemCount()));
  for (HTREEITEM child = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); child;
       child = tree.GetNextSiblingItem(child))
    if (const TreeEntryRecord* record = recordOf(tree, child)) names.emplace(record->name, child);
  return names;
}

// Returns null for a null name and when nothing matches the name and type.
HTREEITEM CQXTreeView::FindChild(HTREEITEM parent, const char* name, int type) const {
  if (!name) return nullptr;
  const FolderNames& names = namesOf(parent);
  const CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM found = nullptr;
  const auto [first, last] = names.equal_range(std::string_view(name));
  for (auto it = first; it != last; ++it) {
    HTREEITEM child = it->second;
    const bool folder = isFolder(tree, child);
    if (type == 1 && !folder) continue;
    if (type == 2 && folder) continue;
    // Of two entries of one name, the first in the folder's order.
    if (!found || tree.GetItemRow(child) < tree.GetItemRow(found)) found = child;
  }
  return found;
}

// `item` goes from its folder's names.
void CQXTreeView::forgetName(HTREEITEM item, const std::string& name) {
  // A folder that has never been indexed has nothing to forget.
  const auto folderNames = names_.find(GetTreeCtrl().GetParentItem(item));
  if (folderNames == names_.end()) return;
  const auto [first, last] = folderNames->second.equal_range(name);
  for (auto it = first; it != last; ++it) {
    // The handle is compared because several entries of one name may sit in the same folder.
    if (it->second == item) {
      folderNames->second.erase(it);
      break;
    }
  }
}

// Each component takes folders or items (type 0), so when an item and a folder share a name, the
// one in the earlier row is followed.
HTREEITEM CQXTreeView::FindPath(const char* path) const {
  std::vector<std::string> parts;
  if (!splitPath(path, &parts)) return nullptr;
  if (parts.empty()) return GetTreeCtrl().GetRootItem();
  HTREEITEM item = nullptr;
  for (const std::string& part : parts) {
    item = FindChild(item, part.c_str(), 0);
    if (!item) return nullptr;
  }
  return item;
}

// ---------------------------------------------------------------- records

BOOL CQXTreeView::GetSelectedItem(HTREEITEM* item) {
  // The out pointer is optional; the result reports only whether a caret exists.
  HTREEITEM caret = GetTreeCtrl().GetSelectedItem();
  if (item) *item = caret;
  return caret ? TRUE : FALSE;
}

BOOL CQXTreeView::GetSelection(TreeSelectionInfo* info) {
  HTREEITEM item = GetTreeCtrl().GetSelectedItem();
  if (!item || !info) return FALSE;
  const CTreeCtrl& tree = GetTreeCtrl();
  GetItemPath(item, info->path, sizeof info->path);
  // The calculator entry also reports kind 1.
  info->kind = isFolder(tree, item) ? 1 : 0;
  info->expanded = (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) ? 1 : 0;
  const TreeEntryRecord* record = recordOf(tree, item);
  info->itemData = record ? record->value : 0;
  return TRUE;
}

// kind, valid (always 1 here) and itemData are filled whatever the mask. The description is the
// record's raw bytes, not the displayed plain text.
BOOL CQXTreeView::GetItemInfo(HTREEITEM item, TreeItemInfo* info) {
  if (!item || !info) return FALSE;
  const CTreeCtrl& tree = GetTreeCtrl();
  const TreeEntryRecord* record = recordOf(tree, item);
  if (info->mask & TreeItemInfo::kName) GetItemName(item, info->name, sizeof info->name);
  if (info->mask & TreeItemInfo::kPath) GetItemPath(item, info->path, sizeof info->path);
  if (info->mask & TreeItemInfo::kDescription)
    CopyText(record ? record->text : kNoText, info->description, sizeof info->description);
  info->kind = isFolder(tree, item) ? 1 : 0;
  info->valid = 1;
  info->itemData = record ? record->value : 0;
  return TRUE;
}

// The views point into the record or into the static kNoText, so they stay valid after this
// returns.
BOOL CQXTreeView::GetItemFields(HTREEITEM item, std::string_view* name, std::string_view* text, int* kind,
                                int* value) const {
  if (!item) return FALSE;
  const CTreeCtrl& tree = GetTreeCtrl();
  const TreeEntryRecord* record = recordOf(tree, item);
  if (name) *name = record ? record->name : kNoText;
  if (text) *text = record ? record->text : kNoText;
  if (kind) *kind = isFolder(tree, item) ? 1 : 0;
  if (value) *value = record ? record->value : 0;
  return TRUE;
}

void CQXTreeView::GetItemName(HTREEITEM item, char* buffer, UINT size) const {
  const TreeEntryRecord* record = recordOf(GetTreeCtrl(), item);
  CopyText(record ? record->name : kNoText, buffer, size);
}

// Walks from the item to the root and prepends "\name" at each level, so B under A gives "\A\B". A
// null item gives "\".
void CQXTreeView::GetItemPath(HTREEITEM item, char* buffer, UINT size) const {
  const CTreeCtrl& tree = GetTreeCtrl();
  std::string path;
  for (HTREEITEM at = item; at; at = tree.GetParentItem(at)) {
    const TreeEntryRecord* record = recordOf(tree, at);
    // A level without a record still contributes a bare backslash.
    path.insert(0, '\\' + (record ? record->name : std::string()));
  }
  CopyText(path.empty() ? std::string("\\") : path, buffer, size);
}

BOOL CQXTreeView::GetFirstChild(HTREEITEM* item) const {
  if (!item) return FALSE;
  const CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM caret = tree.GetSelectedItem();
  *item = caret ? tree.GetChildItem(caret) : nullptr;
  return *item ? TRUE : FALSE;
}

// A null caret is passed straight to GetChildItems.
void CQXTreeView::GetChildren(std::vector<HTREEITEM>* children) const {
  const CTreeCtrl& tree = GetTreeCtrl();
  tree.GetChildItems(tree.GetSelectedItem(), children);
}

BOOL CQXTreeView::GetNextSibling(HTREEITEM* item) const {
  // FALSE both for a null pointer and for a null item.
  if (!item || !*item) return FALSE;
  *item = GetTreeCtrl().GetNextSiblingItem(*item);
  return *item ? TRUE : FALSE;
}

// ---------------------------------------------------------------- selection

BOOL CQXTreeView::SelectPath(const char* path, BOOL expand) {
  HTREEITEM item = FindPath(path);
  if (!item) return FALSE;
  CTreeCtrl& tree = GetTreeCtrl();
  // When the selection is refused, the entry is not scrolled into view or expanded.
  if (!tree.SelectItem(item)) return FALSE;
  tree.EnsureVisible(item);
  if (expand) tree.Expand(item, TVE_EXPAND);
  return TRUE;
}

void CQXTreeView::cancelDelay() {
  if (delayTimer_) KillTimer(delayTimer_);
  delayTimer_ = 0;
  delayItem_ = nullptr;
}

// Without a pending timer there is nothing to flush. The item is copied before cancelDelay clears
// it, and the view refreshes only if that item is still the selection.
void CQXTreeView::FlushDelayedSelection() {
  if (!delayTimer_) return;
  HTREEITEM item = delayItem_;
  cancelDelay();
  if (item && GetTreeCtrl().GetSelectedItem() == item)
    if (CQXDoc* doc = GetQXDocument()) doc->RefreshSelectionView();
}

void CQXTreeView::OnTimer(UINT_PTR id) {
  // Other timer ids go to the base class.
  if (id == kDelayTimerId)
    FlushDelayedSelection();
  else
    COrvoTreeViewDragDrop::OnTimer(id);
}

void CQXTreeView::OnSelChanging(NMHDR*, LRESULT* result) {
  *result = 0;
  // While a keyboard move is pending, the document isn't asked again, so quick arrow presses pass
  // through. A result of 1 blocks the move.
  if (delayTimer_) return;
  CQXDoc* doc = GetQXDocument();
  if (doc && !doc->CanLeaveSelection()) *result = 1;
}

void CQXTreeView::OnSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  cancelDelay();
  const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
  // Each key restarts the timer, so the view appears kDelayMs after the keys stop.
  if (nm->action == TVC_BYKEYBOARD) {
    delayItem_ = nm->itemNew.hItem;
    delayTimer_ = SetTimer(kDelayTimerId, kDelayMs);
    return;
  }
  if (CQXDoc* doc = GetQXDocument()) doc->RefreshSelectionView();
}

void CQXTreeView::OnItemExpanding(NMHDR* header, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
  // The calculator entry always stays open.
  *result = (nm->action & TVE_COLLAPSE) && nm->itemNew.hItem == GetTreeCtrl().GetRootItem() ? 1 : 0;
}

void CQXTreeView::OnDeleteItem(NMHDR* header, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
  // The timer must not flush an item that no longer exists.
  if (nm->itemOld.hItem == delayItem_) cancelDelay();
  // Cleared on any deletion, because the cached folder may be this item or one of its ancestors.
  lastFolderItem_ = nullptr;
  auto* record = reinterpret_cast<TreeEntryRecord*>(nm->itemOld.lParam);
  // Runs while the record still lives, because the index key views record->name.
  if (record) forgetName(nm->itemOld.hItem, record->name);
  // Drops the item's own index if it was an indexed folder.
  names_.erase(nm->itemOld.hItem);
  delete record;
  *result = 0;
}

void CQXTreeView::OnInitialUpdate() {
  COrvoTreeViewDragDrop::OnInitialUpdate();
  ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES);
  CQXDoc* doc = GetQXDocument();
  TreeItemInfo saved;
  if (!doc || !doc->GetSavedSelection(&saved)) return;
  // The saved valid flag doubles as the expand request; the root is expanded only when the saved
  // selection was restored.
  if (!SelectPath(saved.path, saved.valid)) return;
  if (HTREEITEM root = GetTreeCtrl().GetRootItem()) GetTreeCtrl().Expand(root, TVE_EXPAND);
}

// ---------------------------------------------------------------- commands

BOOL CQXTreeView::PreTranslateMessage(MSG* msg) {
  // A non-negative GetKeyState means the key is up, so only a Delete without Shift or Ctrl is
  // taken; the key is consumed and the command is posted.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE && GetKeyState(VK_SHIFT) >= 0 &&
      GetKeyState(VK_CONTROL) >= 0) {
    PostMessage(WM_COMMAND, kCmdDelete, 0);
    return TRUE;
  }
  return COrvoTreeViewDragDrop::PreTranslateMessage(msg);
}

void CQXTreeView::OnDelete() {
  CQXDoc* doc = GetQXDocument();
  HTREEITEM item = GetTreeCtrl().GetSelectedItem();
  // Deletion acts only while the tree widget itself has focus.
  if (!doc || !item || !GetTreeCtrl().GetTreeWidget()->hasFocus()) return;
  char path[256];
  GetItemPath(item, path, sizeof path);
  if (!doc->CanLeaveSelection()) return;
  DWORD value = 0;
  // The path is taken before removal. If something still answers to it afterwards, an item's view
  // is shown again or the views are told with hint 1 for a folder.
  if (!doc->RemoveItem(path, &value, TRUE)) return;
  HTREEITEM kept = FindPath(path);
  if (!kept) return;
  if (!isFolder(GetTreeCtrl(), kept)) {
    doc->ShowSelectedItemView();
  } else {
    CQXDocNotify notify(0, path);
    doc->UpdateAllViews(nullptr, 1, &notify);
  }
}

void CQXTreeView::OnUpdateDelete(CCmdUI* ui) {
  CQXDoc* doc = GetQXDocument();
  HTREEITEM item = GetTreeCtrl().GetSelectedItem();
  BOOL enable = FALSE;
  if (doc && item && GetTreeCtrl().GetTreeWidget()->hasFocus()) {
    char path[256];
    GetItemPath(item, path, sizeof path);
    DWORD length = 0;
    // The command is enabled only when the document reports a data length for the selected path.
    enable = doc->GetItemDataLength(path, &length);
  }
  ui->Enable(enable);
}

void CQXTreeView::OnEditUndo() {
  if (CQXDoc* doc = GetQXDocument()) doc->GetCommands().OnEditUndo();
}

void CQXTreeView::OnUpdateEditUndo(CCmdUI* ui) {
  if (CQXDoc* doc = GetQXDocument())
    doc->GetCommands().OnUpdateEditUndo(ui);
  else
    ui->Enable(FALSE);
}

void CQXTreeView::ShowContextMenu(QPoint screen) {
  CWnd* owner = AfxGetMainWnd();
  // Falls back to this view when there is no main window.
  TrackContextMenu(owner ? owner : this, screen.x(), screen.y(), kContextMenuId, TRUE);
}

void CQXTreeView::OnRClick(NMHDR*, LRESULT* result) {
  CTreeCtrl& tree = GetTreeCtrl();
  const QPoint cursor = QCursor::pos();
  const QPoint local = tree.GetTreeWidget()->viewport()->mapFromGlobal(cursor);
  // The item under the cursor is selected first, so the menu's commands act on it; the cursor is
  // mapped into viewport coordinates for the hit test.
  if (HTREEITEM item = tree.HitTest(local)) tree.SelectItem(item);
  ShowContextMenu(cursor);
  *result = 0;
}

void CQXTreeView::contextMenuEvent(QContextMenuEvent* event) {
  // Mouse requests are ignored because NM_RCLICK already shows the menu; a keyboard request shows
  // it at the centre of the selected item's text.
  if (event->reason() != QContextMenuEvent::Keyboard) {
    event->ignore();
    return;
  }
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.GetSelectedItem();
  if (!item) return;
  tree.EnsureVisible(item);
  QRect rect;
  tree.GetItemRect(item, &rect, TRUE);
  ShowContextMenu(tree.GetTreeWidget()->viewport()->mapToGlobal(rect.center()));
}

// ---------------------------------------------------------------- drag and drop

void CQXTreeView::OnTreeBeginDrag(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
  HTREEITEM item = nm->itemNew.hItem;
  CQXDoc* doc = GetQXDocument();
  // Folders and the calculator entry can't be dragged.
  if (!doc || !item || isFolder(GetTreeCtrl(), item)) return;
  TreeItemInfo info;
  info.mask = TreeItemInfo::kPath;
  GetItemInfo(item, &info);
  DWORD length = 0;
  // Only items that hold data can be dragged, and only if the document lets the selection go.
  if (!doc->GetItemDataLength(info.path, &length) || length == 0 || !doc->CanLeaveSelection()) return;
  BOOL moved = FALSE;
  if (!DragItem(doc, info.path, info.itemData, this, &moved) || !moved) return;
  // After a move, undo is cleared before the source is removed.
  doc->ClearUndo();
  DWORD deleted = FALSE;
  doc->RemoveItem(info.path, &deleted, FALSE);
  if (FindPath(info.path)) doc->ShowSelectedItemView();
}

DROPEFFECT CQXTreeView::OnDragEnter(COleDataObject* data, DWORD keyState, QPoint point) {
  // The dragged item's description is read once per entering drag and then reused by each
  // CanDropAt.
  dragged_.Forget();
  dragged_.Get(data);
  return COrvoTreeViewDragDrop::OnDragEnter(data, keyState, point);
}

void CQXTreeView::OnDragLeave() {
  dragged_.Forget();
  COrvoTreeViewDragDrop::OnDragLeave();
}

BOOL CQXTreeView::CanDropAt(COleDataObject* data, DWORD, QPoint point) {
  HTREEITEM item = GetTreeCtrl().HitTest(point);
  // Nothing under the point, or no readable item description, refuses the drop.
  const ItemInfoBlock* info = item ? dragged_.Get(data) : nullptr;
  if (!info) return FALSE;
  TreeItemInfo target;
  target.mask = TreeItemInfo::kPath;
  return GetItemInfo(item, &target) && CanDropItemOn(*info, target.itemData);
}

BOOL CQXTreeView::OnDrop(COleDataObject* data, DROPEFFECT dropEffect, QPoint point) {
  COrvoTreeViewDragDrop::OnDrop(data, dropEffect, point);
  // The base handles the drop first; the cached description is then dropped.
  dragged_.Forget();
  if (CInternetShortcutReader().IsInternetShortcut(data)) {
    HandDroppedUrlToFrame(data);
    return TRUE;
  }
  CQXDoc* doc = GetQXDocument();
  HTREEITEM item = GetTreeCtrl().HitTest(point);
  if (!doc || !item) return FALSE;
  TreeItemInfo target;
  target.mask = TreeItemInfo::kName | TreeItemInfo::kPath | TreeItemInfo::kDescription;
  GetItemInfo(item, &target);
  ItemInfoBlock info;
  // Tells the document whether the drop came from this same view.
  const BOOL sameView = ReadItemInfo(data, &info) && IsFromView(info, this);
  if (!doc->InsertDroppedItem(data, dropEffect, target, sameView)) return FALSE;
  HTREEITEM caret = GetTreeCtrl().GetSelectedItem();
  // When the caret is a folder, the views are told with hint 2.
  if (caret && isFolder(GetTreeCtrl(), caret)) doc->UpdateAllViews(nullptr, 2, nullptr);
  return TRUE;
}

// Registers the class so it can be created by its runtime class.
void RegisterQXTreeViewClass() { RegisterRuntimeClass(RUNTIME_CLASS(CQXTreeView)); }
