// The icon view's entries: the records the list carries, made from the
// tree's children of the caret folder, filled whole or brought up to date
// in one walk, and what they tell the rest of the program.
#include "app/QXIconView.h"

#include "app/QXDoc.h"
#include "app/QXTreeView.h"
#include "charset/CalcCharset.h"
#include "charset/Cp1252.h"
#include "classlib/OrvoListCtrl.h"
#include "datamodel/QXCalcItem.h"
#include "datamodel/QXDocEntry.h"
#include "platform/LanguageLibrary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Past this many entries gone or new, a whole refill costs less than
// changing the rows one by one (each change lays out every row again).
constexpr size_t kMaxEntryChanges = 16;

}  // namespace

const CQXIconView::EntryRecord* CQXIconView::recordAt(int index) const {
  return list_ && index >= 0 ? reinterpret_cast<const EntryRecord*>(list_->GetItemData(index)) : nullptr;
}

int CQXIconView::selectedIndex() const { return list_ ? list_->GetNextItem(-1, LVNI_SELECTED) : -1; }

BOOL CQXIconView::hasData(const std::string& path) const {
  CQXDoc* doc = document();
  return doc && doc->IsStoreOpen() && doc->GetItemOps().HasData(path.c_str());
}

const CQXIconView::EntryRecord* CQXIconView::selectedItemWithData() const {
  const EntryRecord* record = recordAt(selectedIndex());
  return record && record->kind == 0 && hasData(record->path) ? record : nullptr;
}

QString CQXIconView::detailText(const std::string& path) const {
  CQXDoc* doc = document();
  if (!doc || !hasData(path)) return {};
  CQXDocEntry entry;
  char text[256] = "";
  CQXDetailTextRecord detail;
  detail.mask = 1;
  detail.buffer = text;
  detail.size = sizeof text;
  if (doc->LoadItem(path.c_str(), &entry) && entry.GetItem() && entry.GetItem()->GetDetailText(&detail) && text[0])
    return tallix::fromCp1252(std::string(text, strnlen(text, sizeof text)));
  return CLanguageLibrary::LoadString(10262);
}

std::string CQXIconView::caretPath(CQXTreeView* tree) {
  TreeSelectionInfo selection;
  return tree && tree->GetSelection(&selection) ? std::string(selection.path) : std::string();
}

namespace {

// What TreeItemInfo's buffers would hold of `text`: at most `size` - 1
// bytes, up to the first zero.
std::string_view asCopied(std::string_view text, size_t size) {
  text = text.substr(0, std::min(text.size(), size - 1));
  return text.substr(0, text.find('\0'));
}

// Whether `path` is the path makeRecord makes of `name` in `folder` (the
// folder's path, a '\\', the name, cut to what a path holds), compared in
// place.
bool spellsPath(std::string_view path, std::string_view folder, std::string_view name) {
  const size_t most = sizeof TreeItemInfo::path - 1;
  if (path.size() != std::min(folder.size() + 1 + name.size(), most)) return false;
  const size_t inFolder = std::min(folder.size(), path.size());
  if (path.substr(0, inFolder) != folder.substr(0, inFolder)) return false;
  if (path.size() == inFolder) return true;
  return path[inFolder] == '\\' && path.substr(inFolder + 1) == name.substr(0, path.size() - inFolder - 1);
}

}  // namespace

CQXIconView::EntryRecord* CQXIconView::makeRecord(CQXTreeView* tree, HTREEITEM child, const std::string& folder) {
  auto* record = new (std::nothrow) EntryRecord;
  if (!record) return nullptr;
  std::string_view name, text;
  tree->GetItemFields(child, &name, &text, &record->kind, &record->itemData);
  record->node = child;
  // The child's path as the tree would spell it, from its folder's.
  name = asCopied(name, sizeof TreeItemInfo::name);
  record->path.reserve(folder.size() + 1 + name.size());
  record->path.append(folder).append(1, '\\').append(name);
  if (record->path.size() >= sizeof TreeItemInfo::path) record->path.resize(sizeof TreeItemInfo::path - 1);
  record->description.assign(asCopied(text, sizeof TreeItemInfo::description));
  return record;
}

LVNEWITEM CQXIconView::entryItem(const EntryRecord* record) {
  LVNEWITEM item;
  item.text = CalcPlainText(record->description);
  item.image = record->kind == 1 ? 2 : 4;
  item.data = reinterpret_cast<LPARAM>(record);
  return item;
}

int CQXIconView::insertEntry(int index, EntryRecord* record) {
  if (!record) return -1;
  const LVNEWITEM item = entryItem(record);
  const int row = list_->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, index, item.text, 0, 0, item.image, item.data);
  if (row < 0) {
    delete record;
    return -1;
  }
  // The details are read from the item when the row shows, also in details
  // shown again after entries came among icons.
  if (list_->GetColumnCount() > 1) list_->SetItemTextCallback(row, 1);
  return row;
}

void CQXIconView::noteSynced(CQXTreeView* tree, const std::string& folder) {
  synced_ = true;
  syncedAt_ = tree->GetChangeCount();
  syncedTree_ = tree;
  syncedFolder_ = folder;
}

BOOL CQXIconView::Refill() {
  if (!list_) return FALSE;
  synced_ = false;
  list_->DeleteAllItems();
  dropHilite_ = -1;
  CQXTreeView* tree = GetTreeView();
  if (!tree) return TRUE;
  std::vector<HTREEITEM> children;
  tree->GetChildren(&children);
  const std::string folder = caretPath(tree);
  if (children.empty()) {
    noteSynced(tree, folder);
    return TRUE;
  }
  // The first entry is focused while it is alone: focusing it makes the
  // view lay out its rows now, which it does again once it has them all.
  if (insertEntry(0, makeRecord(tree, children[0], folder)) < 0) return FALSE;
  list_->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  // The others go in at once; the list owns each record from then on.
  std::vector<std::unique_ptr<EntryRecord>> records;
  records.reserve(children.size() - 1);
  for (size_t k = 1; k < children.size(); ++k) {
    records.emplace_back(makeRecord(tree, children[k], folder));
    if (!records.back()) return FALSE;
  }
  std::vector<LVNEWITEM> items(records.size());
  for (size_t k = 0; k < records.size(); ++k) items[k] = entryItem(records[k].get());
  if (list_->InsertItems(1, items) < 0) return FALSE;
  for (auto& record : records) (void)record.release();
  if (list_->GetColumnCount() > 1)
    for (int row = 1; row < list_->GetItemCount(); ++row) list_->SetItemTextCallback(row, 1);
  noteSynced(tree, folder);
  return TRUE;
}

BOOL CQXIconView::syncEntries() {
  if (!list_) return FALSE;
  CQXTreeView* tree = GetTreeView();
  if (!tree) return Refill();
  std::vector<HTREEITEM> children;
  tree->GetChildren(&children);
  if (children.empty()) return Refill();
  const std::string folder = caretPath(tree);

  // A row stays when it was made from the same entry, which still reads the
  // same, in the same order among the rows that stay. Rows and children are
  // walked side by side: a row's entry is looked for among the next
  // children only as far as the changes allowed before a refill reach, and
  // nothing is made for a child whose row stays. An entry the tree made or
  // changed since the rows last matched it is compared as it reads in the
  // tree, without making a record of it; any other reads as it did.
  std::unordered_set<HTREEITEM> changed;
  const bool changesKnown = synced_ && syncedTree_ == tree && syncedFolder_ == folder &&
                            tree->GetChangedSince(syncedAt_, &changed);
  const auto readsAsBefore = [&](const EntryRecord& record, HTREEITEM node) {
    if (changesKnown && !record.edited && (changed.empty() || !changed.contains(node))) return true;
    std::string_view name, text;
    int kind = 0, itemData = 0;
    tree->GetItemFields(node, &name, &text, &kind, &itemData);
    if (record.kind != kind || record.itemData != itemData) return false;
    if (record.description != asCopied(text, sizeof TreeItemInfo::description)) return false;
    return spellsPath(record.path, folder, asCopied(name, sizeof TreeItemInfo::name));
  };
  std::vector<bool> kept;
  std::vector<int> gone;
  size_t next = 0;  // children before it are behind the last kept row
  size_t added = 0;
  const int rows = list_->GetItemCount();
  for (int row = 0; row < rows; ++row) {
    const EntryRecord* record = recordAt(row);
    bool stays = false;
    for (size_t k = next; record && gone.size() + added + (k - next) <= kMaxEntryChanges && k < children.size(); ++k) {
      if (children[k] != record->node) continue;
      if (readsAsBefore(*record, children[k])) {
        stays = true;
        added += k - next;
        kept.resize(k + 1, false);
        kept[k] = true;
        next = k + 1;
      }
      break;
    }
    if (!stays) gone.push_back(row);
    if (gone.size() + added > kMaxEntryChanges) return Refill();
  }
  // The children after the last kept row are new: past the changes allowed,
  // a refill.
  if (next + kMaxEntryChanges - gone.size() - added < children.size()) return Refill();
  added += children.size() - next;
  kept.resize(children.size(), false);

  setDropHilite(-1);
  for (auto row = gone.rbegin(); row != gone.rend(); ++row) list_->DeleteItem(*row);
  const bool details = list_->GetColumnCount() > 1;
  int row = 0;
  for (size_t k = 0; k < children.size(); ++k, ++row) {
    if (kept[k]) {
      // The item's data may have changed under its entry.
      if (details) list_->SetItemTextCallback(row, 1);
    } else if (insertEntry(row, makeRecord(tree, children[k], folder)) < 0) {
      synced_ = false;
      return FALSE;
    }
  }
  noteSynced(tree, folder);
  return TRUE;
}

void CQXIconView::OnGetDispInfo(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  if (const auto* record = reinterpret_cast<const EntryRecord*>(info->lParam); record && info->iSubItem == 1)
    info->text = detailText(record->path);
}

BOOL CQXIconView::UpdateEntry(int index) {
  // The view owns its records.
  auto* record = const_cast<EntryRecord*>(recordAt(index));
  if (!record) return FALSE;
  if ((list_->GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return TRUE;
  list_->SetItemText(index, 1, detailText(record->path));
  CQXDocEntry entry;
  CQXDoc* doc = document();
  if (doc && hasData(record->path) && doc->LoadItem(record->path.c_str(), &entry) && entry.GetItem()) {
    char name[64] = "";
    entry.GetItem()->GetDisplayName(name, sizeof name);
    if (name[0]) {
      record->description.assign(name, strnlen(name, sizeof name));
      record->edited = true;
      list_->SetItemText(index, 0, CalcPlainText(record->description));
    }
  }
  return TRUE;
}

void CQXIconView::fillInfo(int index, TreeItemInfo* info) const {
  const EntryRecord* record = recordAt(index);
  if (!record || !info) return;
  info->kind = record->kind;
  info->itemData = record->itemData;
  info->valid = 1;
  if (info->mask & TreeItemInfo::kName) {
    const size_t slash = record->path.rfind('\\');
    CopyText(slash == std::string::npos ? record->path : record->path.substr(slash + 1), info->name, sizeof info->name);
  }
  if (info->mask & TreeItemInfo::kPath) CopyText(record->path, info->path, sizeof info->path);
  if (info->mask & TreeItemInfo::kDescription)
    CopyText(record->description, info->description, sizeof info->description);
}

BOOL CQXIconView::GetSelectedInfo(TreeItemInfo* info) {
  const int index = selectedIndex();
  if (index < 0 || !info) return FALSE;
  fillInfo(index, info);
  return TRUE;
}

void CQXIconView::RemoveEntryByPath(const char* path) {
  if (!list_ || !path) return;
  for (int i = 0; i < list_->GetItemCount(); ++i) {
    const EntryRecord* record = recordAt(i);
    if (record && record->path == path) {
      list_->DeleteItem(i);
      return;
    }
  }
}

void CQXIconView::refillAndSelect(int index) {
  if (!list_) return;
  list_->SetRedraw(FALSE);
  syncEntries();
  // As a refill leaves them: nothing selected, the first entry focused.
  list_->SetItemState(-1, 0, LVIS_SELECTED);
  if (list_->GetItemCount() > 0) list_->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  list_->SetRedraw(TRUE);
  if (index >= 0 && index < list_->GetItemCount()) {
    list_->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_->EnsureVisible(index, FALSE);
  }
}

void CQXIconView::OnDeleteItem(NMHDR* header, LRESULT* result) {
  delete reinterpret_cast<EntryRecord*>(reinterpret_cast<NMLISTVIEW*>(header)->lParam);
  *result = 0;
}

void CQXIconView::OnUpdate(CView* sender, LPARAM hint, QObject* hintObject) {
  if (hint == 1) {
    if (auto* notify = qobject_cast<CQXDocNotify*>(hintObject)) {
      if (notify->kind == 0) RemoveEntryByPath(notify->path.c_str());
      return;
    }
  } else if (hint == 2) {
    refillAndSelect(-1);
  }
  CQXContentsView::OnUpdate(sender, hint, hintObject);
}
