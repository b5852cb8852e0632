/*
 * Implements a tree control on top of a QTreeWidget, sending TVN_* notifications to its owner
 * through SendNotify. Each item's data, image, selected image and stored state sit in
 * CTreeCtrlItem fields, reached through custom roles. The caret is Qt's current item. The drop
 * highlight is a separate pointer, and while it is set the view's selection is hidden. The counter
 * quiet_ brackets every change the control makes itself, so Qt's currentChanged, itemExpanded and
 * itemCollapsed signals reach caretChanged and expansionChanged only for the user's own moves,
 * which are then re-run as asked-and-announced changes. Row hints kept on items make sibling walks
 * cheap.
 */
#include "platform/TreeCtrl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "platform/ImageList.h"
#include "platform/TreeCtrlWidget.h"

namespace {

// The walk starts at the item's parent, so an item is never below itself, and a null item is below
// nothing.
bool isBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
  for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// The sentinel handles are compared by value and are never real items, so every public entry point
// either refuses them or maps them (TVI_ROOT to the top level).
bool isSpecial(HTREEITEM item) { return item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST || item == TVI_SORT; }

// Every item of the subtree, children before their parent.
void postOrder(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& visit) {
  for (int i = 0; i < item->childCount(); ++i) postOrder(item->child(i), visit);
  visit(item);
}

}  // namespace

// The four custom roles in column 0 are answered from the item's fields rather than
// QTreeWidgetItem's own store; all other columns and roles fall through.
QVariant CTreeCtrlItem::data(int column, int role) const {
  if (column == 0) {
    switch (role) {
      case kTreeDataRole: return QVariant::fromValue<qulonglong>(itemData);
      case kTreeImageRole: return image;
      case kTreeSelectedImageRole: return selectedImage;
      case kTreeStateRole: return state;
      default: break;
    }
  }
  return QTreeWidgetItem::data(column, role);
}

// The range test treats the custom roles as contiguous: any role inside the range other than the
// data, image and selected-image roles is stored as the state.
void CTreeCtrlItem::setData(int column, int role, const QVariant& value) {
  if (column != 0 || role < kTreeDataRole || role > kTreeStateRole) {
    QTreeWidgetItem::setData(column, role, value);
    return;
  }
  switch (role) {
    // Returning here skips emitDataChanged, so setting the item data sends no dataChanged signal
    // and causes no repaint.
    case kTreeDataRole: itemData = DWORD_PTR(value.toULongLong()); return;  // not shown
    case kTreeImageRole: image = value.toInt(); break;
    case kTreeSelectedImageRole: selectedImage = value.toInt(); break;
    default: state = value.toUInt(); break;
  }
  // Only an item already in a tree has a model to notify; InsertItem fills fields before inserting
  // for this reason.
  if (treeWidget()) emitDataChanged();
}

const CMessageMap& CTreeCtrl::messageMap() {
  // Built once, on the first call, as a function-local static that chains to CWnd's map.
  static const CMessageMap map = MessageMapOf<CTreeCtrl>(CWnd::messageMap());
  return map;
}

CTreeCtrl::CTreeCtrl(QWidget* parent) : CWnd(parent), tree_(new Widget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  setFocusProxy(tree_);
  // User caret moves reach caretChanged only when quiet_ is zero; every caret change the control
  // makes itself holds quiet_ so it is not announced twice.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            if (!quiet_) caretChanged(tree_->itemFromIndex(previous), tree_->itemFromIndex(current));
          });
  // expansionChanged checks quiet_ itself, so Expand and EnsureVisible open and close items
  // without notifications.
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { expansionChanged(item, true); });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { expansionChanged(item, false); });
}

CTreeCtrl::~CTreeCtrl() = default;

BOOL CTreeCtrl::Create(DWORD style, const QRect& rect, QWidget* parent, UINT nID) {
  // An empty rectangle leaves the geometry to the parent's layout.
  if (!rect.isEmpty()) setGeometry(rect);
  return CWnd::Create(style, parent, nID);
}

QTreeWidget* CTreeCtrl::GetTreeWidget() const { return tree_; }

void CTreeCtrl::GetClientRect(QRect* rect) const {
  // The client area is the tree's viewport, the same coordinates HitTest and GetItemRect work in.
  if (rect) *rect = QRect(QPoint(0, 0), tree_->viewport()->size());
}

void CTreeCtrl::OnStyleChanged(DWORD, DWORD style) {
  // The style bits map onto view settings: lines at root become root decoration, label editing
  // starts on a click on the selected item or the edit key, and a border becomes a styled frame.
  tree_->setRootIsDecorated(style & TVS_LINESATROOT);
  tree_->setEditTriggers((style & TVS_EDITLABELS)
                             ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                             : QAbstractItemView::NoEditTriggers);
  tree_->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
}

void CTreeCtrl::OnDestroy() {
  // Items are deleted before the base teardown so that every item still gets its TVN_DELETEITEM
  // while the owner can take it.
  DeleteAllItems();
  CWnd::OnDestroy();
}

// With a null item only mask and hItem are filled. Otherwise the state includes the selected,
// drop-highlighted and expanded bits that GetItemState computes.
TVITEM CTreeCtrl::itemInfo(HTREEITEM item) const {
  TVITEM info;
  info.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  info.hItem = item;
  if (!item) return info;
  info.state = GetItemState(item, ~0u);
  info.stateMask = ~0u;
  info.lParam = LPARAM(GetItemData(item));
  GetItemImage(item, info.iImage, info.iSelectedImage);
  return info;
}

HTREEITEM CTreeCtrl::InsertItem(const QString& text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

// The fields are written directly before insertion, so building an item sends no dataChanged. The
// state is applied only after insertion because SetItemState selects and expands through the tree.
// If the insert fails, the item is freed and null is returned.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, const QString& text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after) {
  auto* item = new CTreeCtrlItem;
  // Every item is editable; whether an edit can start is decided by the edit triggers
  // OnStyleChanged sets and by beginLabelEdit.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
  item->setData(0, Qt::DisplayRole, (mask & TVIF_TEXT) ? text : QString());
  item->itemData = (mask & TVIF_PARAM) ? DWORD_PTR(data) : 0;
  item->image = (mask & TVIF_IMAGE) ? image : 0;
  item->selectedImage = (mask & TVIF_SELECTEDIMAGE) ? selectedImage : 0;
  if (!insertAt(item, parent, after)) {
    delete item;
    return nullptr;
  }
  if ((mask & TVIF_STATE) && stateMask) SetItemState(item, state, stateMask);
  return item;
}

// A null parent or TVI_ROOT means the top level, and any other sentinel as parent fails. Position
// rules: TVI_FIRST goes to row 0; TVI_SORT goes before the first sibling whose text compares
// greater, so equal texts follow existing ones (siblings "a", "c" with "b" gives row 1); an item
// under the same parent goes right after it; anything else goes to the end.
HTREEITEM CTreeCtrl::insertAt(QTreeWidgetItem* item, HTREEITEM parent, HTREEITEM after) {
  QTreeWidgetItem* p = (!parent || parent == TVI_ROOT) ? nullptr : parent;
  if (p && isSpecial(p)) return nullptr;
  const int count = p ? p->childCount() : tree_->topLevelItemCount();
  auto childAt = [&](int i) { return p ? p->child(i) : tree_->topLevelItem(i); };
  int index = count;
  if (after == TVI_FIRST) {
    index = 0;
  } else if (after == TVI_SORT) {
    const QString text = item->text(0);
    for (int i = 0; i < count; ++i)
      if (QString::localeAwareCompare(childAt(i)->text(0), text) > 0) {
        index = i;
        break;
      }
  } else if (after && after != TVI_LAST) {
    const int at = after->parent() == p ? rowOf(after) : -1;
    if (at >= 0) index = at + 1;
  }
  // Any currentChanged that fires during the insert is ignored.
  ++quiet_;
  if (p)
    p->insertChild(index, item);
  else
    tree_->insertTopLevelItem(index, item);
  --quiet_;
  return item;
}

// Sends one TVN_DELETEITEM per item of the subtree, children first, while the items still exist,
// so handlers can read their data.
void CTreeCtrl::notifyDeletes(HTREEITEM item) {
  postOrder(item, [this](QTreeWidgetItem* it) {
    NMTREEVIEW nm;
    nm.itemOld = itemInfo(it);
    SendNotify(&nm.hdr, TVN_DELETEITEM);
  });
}

// Order matters here. Notifications go out first. Then the drop highlight and edit item are
// dropped if they lie in the subtree, so neither points at a freed item. The caret's successor is
// chosen before the delete. TVI_ROOT deletes everything.
BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  if (!item) return FALSE;
  if (item == TVI_ROOT) return DeleteAllItems();
  if (isSpecial(item)) return FALSE;
  notifyDeletes(item);
  if (dropHilite_ && (dropHilite_ == item || isBelow(dropHilite_, item))) setDropHilite(nullptr);
  if (editItem_ && (editItem_ == item || isBelow(editItem_, item))) editItem_ = nullptr;
  HTREEITEM caret = tree_->currentItem();
  const bool caretGoes = caret && (caret == item || isBelow(caret, item));
  // The caret moves to the next item beside the deleted one, else the one
  // before, else the parent.
  HTREEITEM next = nullptr;
  // Siblings must be looked up while the item still exists. Deleting the middle of three siblings
  // moves the caret to the third; deleting the last moves it to the second; deleting an only child
  // moves it to the parent.
  if (caretGoes) {
    next = GetNextSiblingItem(item);
    if (!next) next = GetPrevSiblingItem(item);
    if (!next) next = item->parent();
  }
  ++quiet_;
  // The caret is emptied quietly before the delete, so the removal itself moves no caret and
  // announces nothing; afterCaretRemoved then places and announces the successor.
  if (caretGoes) setCurrentQuietly(nullptr);
  delete item;
  --quiet_;
  if (next) afterCaretRemoved(next);
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  // Top-level items go from last to first, each subtree notified just before it is freed. No caret
  // change is announced here.
  while (tree_->topLevelItemCount() > 0) {
    QTreeWidgetItem* top = tree_->topLevelItem(tree_->topLevelItemCount() - 1);
    notifyDeletes(top);
    ++quiet_;
    delete top;
    --quiet_;
  }
  setDropHilite(nullptr);
  editItem_ = nullptr;
  return TRUE;
}

// The caret item went with a deletion: the caret moves to `next`, as a
// change of unknown cause from no item.
void CTreeCtrl::afterCaretRemoved(HTREEITEM next) {
  // The persistent index detects whether a TVN_SELCHANGING handler deleted `next`. A refusal
  // (non-zero) or such a deletion leaves the tree with no caret.
  const QPersistentModelIndex wanted(tree_->indexFromItem(next));
  NMTREEVIEW nm;
  nm.action = TVC_UNKNOWN;
  nm.itemNew = itemInfo(next);
  if (SendNotify(&nm.hdr, TVN_SELCHANGING) != 0 || !wanted.isValid()) return;
  ++quiet_;
  setCurrentQuietly(next);
  --quiet_;
  // Re-read after the move so that the announced state carries TVIS_SELECTED.
  nm.itemNew = itemInfo(next);
  SendNotify(&nm.hdr, TVN_SELCHANGED);
}

UINT CTreeCtrl::GetCount() const {
  UINT count = 0;
  // Counts every item, including those under collapsed parents, in one full walk.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) ++count;
  return count;
}

UINT CTreeCtrl::GetVisibleCount() const {
  const QTreeWidgetItem* first = tree_->topLevelItem(0);
  // The row height comes from the first top-level item, clamped to at least 1. A 200-pixel
  // viewport with 20-pixel rows gives 10; an empty tree divides by 1.
  const int row = first ? std::max(tree_->visualItemRect(first).height(), 1) : 1;
  return UINT(tree_->viewport()->height() / row);
}

QString CTreeCtrl::GetItemText(HTREEITEM item) const { return item && !isSpecial(item) ? item->text(0) : QString(); }

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const QString& text) {
  if (!item || isSpecial(item)) return FALSE;
  item->setText(0, text);
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  if (!item || isSpecial(item)) return 0;
  // Own items are read from the field; any other item goes through the data role.
  if (const CTreeCtrlItem* own = CTreeCtrlItem::of(item)) return own->itemData;
  return DWORD_PTR(item->data(0, kTreeDataRole).toULongLong());
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  if (!item || isSpecial(item)) return FALSE;
  item->setData(0, kTreeDataRole, QVariant::fromValue<qulonglong>(data));
  return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  if (!item || isSpecial(item)) return FALSE;
  if (const CTreeCtrlItem* own = CTreeCtrlItem::of(item)) {
    image = own->image;
    selectedImage = own->selectedImage;
    return TRUE;
  }
  image = item->data(0, kTreeImageRole).toInt();
  selectedImage = item->data(0, kTreeSelectedImageRole).toInt();
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  if (!item || isSpecial(item)) return FALSE;
  item->setData(0, kTreeImageRole, image);
  item->setData(0, kTreeSelectedImageRole, selectedImage);
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  if (!item || isSpecial(item)) return 0;
  // The selected, drop-highlighted and expanded bits are never taken from the stored state. They
  // are derived live, so an expanded item whose last child was deleted reports itself as not
  // expanded.
  UINT state = item->data(0, kTreeStateRole).toUInt() & ~(TVIS_SELECTED | TVIS_DROPHILITED | TVIS_EXPANDED);
  if (item == tree_->currentItem()) state |= TVIS_SELECTED;
  if (item == dropHilite_) state |= TVIS_DROPHILITED;
  // (A leaf is never expanded; asking the view costs a search of its parent.)
  if (item->childCount() > 0 && item->isExpanded()) state |= TVIS_EXPANDED;
  return state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  if (!item || isSpecial(item)) return FALSE;
  // These three bits act through Expand, SelectItem and SelectDropTarget, with whatever
  // notifications those send.
  if (mask & TVIS_EXPANDED) Expand(item, (state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
  if (mask & TVIS_SELECTED) SelectItem((state & TVIS_SELECTED) ? item : nullptr);
  if (mask & TVIS_DROPHILITED) SelectDropTarget((state & TVIS_DROPHILITED) ? item : nullptr);
  // Only the other masked bits are stored, merged so that bits outside the mask keep their old
  // values.
  const UINT kept = mask & ~(TVIS_SELECTED | TVIS_DROPHILITED | TVIS_EXPANDED);
  const UINT old = item->data(0, kTreeStateRole).toUInt();
  item->setData(0, kTreeStateRole, (old & ~kept) | (state & kept));
  return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  // A null item or TVI_ROOT asks whether the tree has any item at all.
  if (item == TVI_ROOT || !item) return tree_->topLevelItemCount() > 0;
  return !isSpecial(item) && item->childCount() > 0;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
  CImageList*& slot = which == TVSIL_STATE ? stateImages_ : normalImages_;
  CImageList* old = slot;
  slot = list;
  // Only a normal image list that has a handle resizes the icons; the state list is only stored.
  // The previous list is returned.
  if (which != TVSIL_STATE && list && list->GetSafeHandle()) tree_->setIconSize(list->GetImageSize());
  tree_->viewport()->update();
  return old;
}

CImageList* CTreeCtrl::GetImageList(int which) const { return which == TVSIL_STATE ? stateImages_ : normalImages_; }

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  // A sentinel is treated as no item, so the item-relative codes below return null for it.
  if (isSpecial(item)) item = nullptr;
  switch (code) {
    case TVGN_ROOT:
      // Going through siblingAt stores row 0 as a hint, so a following TVGN_NEXT walk costs no
      // search.
      return tree_->topLevelItem(0) ? siblingAt(tree_->topLevelItem(0), 0) : nullptr;
    case TVGN_CARET:
      return tree_->currentItem();
    case TVGN_DROPHILITE:
      return dropHilite_;
    case TVGN_FIRSTVISIBLE:
      // The item at viewport point (1, 1), or null when no row is there.
      return tree_->itemAt(QPoint(1, 1));
    case TVGN_LASTVISIBLE: {
      HTREEITEM last = tree_->topLevelItem(tree_->topLevelItemCount() - 1);
      while (last && last->isExpanded() && last->childCount() > 0) last = last->child(last->childCount() - 1);
      return last;
    }
    case TVGN_CHILD:
      if (!item) return GetRootItem();
      return item->child(0) ? siblingAt(item->child(0), 0) : nullptr;
    default:
      break;
  }
  if (!item) return nullptr;
  switch (code) {
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      // rowOf and siblingAt together make each step of a next or previous walk constant time.
      const int row = rowOf(item);
      return row < 0 ? nullptr : siblingAt(item, code == TVGN_NEXT ? row + 1 : row - 1);
    }
    case TVGN_PARENT:
      return item->parent();
    case TVGN_NEXTVISIBLE:
      return tree_->itemBelow(item);
    case TVGN_PREVIOUSVISIBLE:
      return tree_->itemAbove(item);
    default:
      return nullptr;
  }
}

// The item's row under its parent. A walk over a folder steps from row to
// row, each step leaving the row on the item it reached, so a step costs no
// search; only an item whose kept row no longer holds it (rows moved by an
// insert or delete before it) is searched for, once, and keeps the new row.
int CTreeCtrl::rowOf(HTREEITEM item) const {
  QTreeWidgetItem* parent = item->parent();
  auto* own = CTreeCtrlItem::of(item);
  const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
  const int kept = own ? own->rowHint : -1;
  // Example: an item whose hint is 3, after an insert at row 0, is now at row 4. child(3) is a
  // different item, so the search runs once and stores 4.
  if (kept >= 0 && kept < count && (parent ? parent->child(kept) : tree_->topLevelItem(kept)) == item) return kept;
  // (Qt's own search starts from the end, where items are mostly added.)
  const int row = item->treeWidget() == tree_ ? tree_->indexFromItem(item).row() : -1;
  // An item from another tree gets -1, which is stored too, so every later call searches again.
  if (own) own->rowHint = row;
  return row;
}

// The sibling of `item` at `row` (null beyond either end), which keeps the
// row for the next step.
HTREEITEM CTreeCtrl::siblingAt(HTREEITEM item, int row) const {
  QTreeWidgetItem* parent = item->parent();
  const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
  if (row < 0 || row >= count) return nullptr;
  HTREEITEM sibling = parent ? parent->child(row) : tree_->topLevelItem(row);
  if (auto* own = CTreeCtrlItem::of(sibling)) own->rowHint = row;
  return sibling;
}

void CTreeCtrl::GetChildItems(HTREEITEM item, std::vector<HTREEITEM>* children) const {
  // Direct children only, in row order; null or a sentinel gives an empty vector.
  children->clear();
  if (!item || isSpecial(item)) return;
  const int count = item->childCount();
  children->reserve(size_t(count));
  for (int row = 0; row < count; ++row) children->push_back(item->child(row));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  if (!item || isSpecial(item)) return FALSE;
  // Any code other than TVE_EXPAND or TVE_TOGGLE collapses.
  const bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !item->isExpanded());
  // quiet_ keeps expansionChanged from sending TVN_ITEMEXPANDING or TVN_ITEMEXPANDED for a change
  // the code makes itself.
  ++quiet_;
  item->setExpanded(expand);
  --quiet_;
  // A caret inside a collapsed item moves up to it.
  if (!expand && isBelow(tree_->currentItem(), item)) SelectItem(item);
  return TRUE;
}

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) {
  switch (code) {
    case TVGN_CARET:
      return SelectItem(item);
    case TVGN_DROPHILITE:
      return SelectDropTarget(item);
    case TVGN_FIRSTVISIBLE:
      return SelectSetFirstVisible(item);
    default:
      return FALSE;
  }
}

// Callers hold quiet_ around this, so the currentChanged it triggers is not taken as a user move.
// While a drop highlight is set, the Qt selection stays cleared so the caret is drawn plain.
void CTreeCtrl::setCurrentQuietly(HTREEITEM item) {
  if (item) {
    tree_->setCurrentItem(item);
    if (dropHilite_) tree_->selectionModel()->clearSelection();
  } else {
    tree_->selectionModel()->clearSelection();
    tree_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
  }
  tree_->viewport()->update();
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  if (isSpecial(item)) return FALSE;
  HTREEITEM old = tree_->currentItem();
  // Selecting the caret again only scrolls it into view and sends no notifications.
  if (item == old) {
    if (item) EnsureVisible(item);
    return TRUE;
  }
  NMTREEVIEW nm;
  nm.action = TVC_UNKNOWN;
  nm.itemOld = itemInfo(old);
  nm.itemNew = itemInfo(item);
  // Both indexes are taken before TVN_SELCHANGING so that deletions made by its handlers can be
  // detected. A refusal, or the deletion of the target, returns FALSE with the caret untouched.
  const QPersistentModelIndex oldStill(tree_->indexFromItem(old)), wanted(tree_->indexFromItem(item));
  if (SendNotify(&nm.hdr, TVN_SELCHANGING) != 0) return FALSE;
  if (item && !wanted.isValid()) return FALSE;
  old = survivingOld(old, oldStill);
  if (old == item) return TRUE;  // the handlers' deletions already moved the caret there
  ++quiet_;
  setCurrentQuietly(item);
  --quiet_;
  if (item) EnsureVisible(item);
  // Both items are read again after the move, so TVN_SELCHANGED shows the surviving old caret and
  // the new caret's selected state.
  nm.itemOld = itemInfo(old);
  nm.itemNew = itemInfo(item);
  SendNotify(&nm.hdr, TVN_SELCHANGED);
  return TRUE;
}

// The caret before a move: `old` unless the handlers asked about the move
// deleted it (a page filing its edits anew), then wherever that left the
// caret.
HTREEITEM CTreeCtrl::survivingOld(HTREEITEM old, const QPersistentModelIndex& still) const {
  return !old || still.isValid() ? old : tree_->currentItem();
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item) {
  if (isSpecial(item)) return FALSE;
  setDropHilite(item);
  return TRUE;
}

// While an item is drop-highlighted the caret item is drawn plain: Qt's
// selection is taken off it (the caret stays) and given back afterwards.
void CTreeCtrl::setDropHilite(HTREEITEM item) {
  if (dropHilite_ == item) return;
  const bool was = dropHilite_ != nullptr;
  dropHilite_ = item;
  ++quiet_;
  QItemSelectionModel* selection = tree_->selectionModel();
  // Only a change from no highlight to a highlight, or back, touches the selection. Moving the
  // highlight between items leaves it cleared.
  if (item && !was)
    selection->clearSelection();
  else if (!item && was && selection->currentIndex().isValid())
    selection->select(selection->currentIndex(), QItemSelectionModel::ClearAndSelect);
  --quiet_;
  tree_->viewport()->update();
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM item) {
  if (!item || isSpecial(item)) return FALSE;
  tree_->scrollToItem(item, QAbstractItemView::PositionAtTop);
  return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  if (!item || isSpecial(item)) return FALSE;
  ++quiet_;
  // Collapsed ancestors are opened quietly, so no expansion notifications go out, then the view
  // scrolls.
  for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
    if (!p->isExpanded()) p->setExpanded(true);
  --quiet_;
  tree_->scrollToItem(item, QAbstractItemView::EnsureVisible);
  return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(QPoint point, UINT* flags) const {
  TVHITTESTINFO info;
  info.pt = point;
  HTREEITEM item = HitTest(&info);
  if (flags) *flags = info.flags;
  return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const {
  if (!info) return nullptr;
  info->hItem = nullptr;
  const QRect client(QPoint(0, 0), tree_->viewport()->size());
  // A point outside the client area gets one flag per side it passes; for example, (-5, -5) gives
  // TVHT_ABOVE | TVHT_TOLEFT.
  if (!client.contains(info->pt)) {
    info->flags = 0;
    if (info->pt.y() < client.top()) info->flags |= TVHT_ABOVE;
    if (info->pt.y() > client.bottom()) info->flags |= TVHT_BELOW;
    if (info->pt.x() < client.left()) info->flags |= TVHT_TOLEFT;
    if (info->pt.x() > client.right()) info->flags |= TVHT_TORIGHT;
    return nullptr;
  }
  // The row decides; the column spans the width of the client area.
  HTREEITEM item = tree_->itemAt(QPoint(std::min(info->pt.x(), std::max(client.right() - 1, 0)), info->pt.y()));
  // If the clamped point hits nothing, the row is tried again at x 1.
  if (!item) item = tree_->itemAt(QPoint(1, info->pt.y()));
  if (!item) {
    info->flags = TVHT_NOWHERE;
    return nullptr;
  }
  QRect cell = tree_->visualItemRect(item);
  QRect label;
  GetItemRect(item, &label, TRUE);
  // The icon is counted only when a normal image list is set, matching the decoration GetItemRect
  // asks the style for.
  const int iconWidth = normalImages_ ? tree_->iconSize().width() : 0;
  const int iconLeft = label.left() - iconWidth;
  const int x = info->pt.x();
  if (x < iconLeft) {
    // The button is the one indentation width left of the cell, and only on items with children.
    // With the cell at 40 and indentation 20, x 20 to 39 is the button; anything left of that is
    // indent.
    const bool onButton = item->childCount() > 0 && x >= cell.left() - tree_->indentation() && x < cell.left();
    info->flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (x < label.left()) {
    info->flags = TVHT_ONITEMICON;
  } else if (x <= label.right()) {
    info->flags = TVHT_ONITEMLABEL;
  } else {
    info->flags = TVHT_ONITEMRIGHT;
  }
  info->hItem = item;
  return item;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, QRect* rect, BOOL textOnly) const {
  if (!item || isSpecial(item) || !rect) return FALSE;
  const QRect cell = tree_->visualItemRect(item);
  // An item the view gives no rectangle for (an empty one) fails.
  if (cell.isEmpty()) return FALSE;
  if (!textOnly) {
    *rect = QRect(0, cell.top(), tree_->viewport()->width(), cell.height());
    return TRUE;
  }
  QStyleOptionViewItem option;
  option.initFrom(tree_->viewport());
  option.rect = cell;
  option.font = tree_->font();
  option.text = item->text(0);
  option.features = QStyleOptionViewItem::HasDisplay;
  if (normalImages_) {
    option.features |= QStyleOptionViewItem::HasDecoration;
    option.decorationSize = tree_->iconSize();
  }
  QRect text = tree_->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, tree_);
  // The style's text rectangle is narrowed to the text's advance plus 6. A 50-pixel text in a
  // 200-pixel rectangle gives width 56.
  const int wanted = QFontMetrics(tree_->font()).horizontalAdvance(item->text(0)) + 6;
  text.setWidth(std::min(text.width(), wanted));
  *rect = text;
  return TRUE;
}

QLineEdit* CTreeCtrl::EditLabel(HTREEITEM item) {
  if (!item || isSpecial(item)) return nullptr;
  EnsureVisible(item);
  tree_->setFocus(Qt::OtherFocusReason);
  // The editor is returned only if editItem_ is this item afterwards, which beginLabelEdit sets
  // only when TVN_BEGINLABELEDIT is not refused.
  editor_ = nullptr;
  if (!tree_->startEdit(tree_->indexFromItem(item))) return nullptr;
  return editItem_ == item ? editor_.data() : nullptr;
}

QLineEdit* CTreeCtrl::GetEditControl() const { return editItem_ ? editor_.data() : nullptr; }

bool CTreeCtrl::beginLabelEdit(HTREEITEM item) {
  NMTVDISPINFO info;
  info.item = itemInfo(item);
  QString text = item->text(0);
  info.item.mask |= TVIF_TEXT;
  info.item.pszText = &text;
  // A non-zero answer refuses the edit, and editItem_ stays as it was.
  if (SendNotify(&info.hdr, TVN_BEGINLABELEDIT) != 0) return false;
  editItem_ = item;
  editEnded_ = false;
  return true;
}

// TRUE when the edited text is to be taken.
bool CTreeCtrl::endLabelEdit(QString* text) {
  if (!editItem_) return false;
  NMTVDISPINFO info;
  info.item = itemInfo(editItem_);
  info.item.mask |= TVIF_TEXT;
  info.item.pszText = text;
  editEnded_ = true;
  // The text is taken only when the handler answers non-zero and a text was given; a null text
  // always gives false.
  return SendNotify(&info.hdr, TVN_ENDLABELEDIT) != 0 && text;
}

// The user moved the caret from `from` to `to`: the handlers see the old
// caret while they are asked, and a refusal keeps it.
void CTreeCtrl::caretChanged(HTREEITEM from, HTREEITEM to) {
  // Qt has already moved its current item, so it is moved back quietly. Handlers then see the old
  // caret while TVN_SELCHANGING asks about the move, and the action code comes from cause_.
  const UINT action = cause_;
  QPersistentModelIndex wanted(tree_->indexFromItem(to));
  ++quiet_;
  setCurrentQuietly(from);
  --quiet_;
  NMTREEVIEW nm;
  nm.action = action;
  nm.itemOld = itemInfo(from);
  nm.itemNew = itemInfo(to);
  const QPersistentModelIndex fromStill(tree_->indexFromItem(from));
  if (SendNotify(&nm.hdr, TVN_SELCHANGING) != 0) return;
  if (to && !wanted.isValid()) return;
  from = survivingOld(from, fromStill);
  // If deletions made by the handlers already put the caret on `to`, nothing more is done or
  // announced.
  if (from == to) return;
  ++quiet_;
  setCurrentQuietly(to);
  --quiet_;
  nm.itemOld = itemInfo(from);
  nm.itemNew = itemInfo(to);
  SendNotify(&nm.hdr, TVN_SELCHANGED);
}

// After a mouse or key event: the selection is the caret item alone (a
// refused change may have left the clicked item selected).
void CTreeCtrl::afterInput() {
  ++quiet_;
  QItemSelectionModel* selection = tree_->selectionModel();
  const QModelIndex current = selection->currentIndex();
  const QModelIndexList selected = selection->selectedIndexes();
  // With no caret, or with a drop highlight, nothing stays selected. Otherwise the selection is
  // made exactly the caret.
  if (!current.isValid() || dropHilite_) {
    if (!selected.isEmpty()) selection->clearSelection();
  } else if (selected.size() != 1 || selected.first() != current) {
    selection->select(current, QItemSelectionModel::ClearAndSelect);
  }
  --quiet_;
}

void CTreeCtrl::expansionChanged(HTREEITEM item, bool expanded) {
  // Changes made by Expand, EnsureVisible, insertAt and similar run under quiet_ and are not
  // announced.
  if (quiet_) return;
  // Asked with the item as it was; Qt's change stands unless refused
  // (turning it back and again would lay out every child twice more).
  const QPersistentModelIndex still(tree_->indexFromItem(item));
  NMTREEVIEW nm;
  nm.action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = itemInfo(item);
  // The expanded bit is flipped so the handler sees the item as it was. A just-expanded item with
  // children would report expanded, so the bit is cleared.
  nm.itemNew.state = expanded ? nm.itemNew.state & ~UINT(TVIS_EXPANDED) : nm.itemNew.state | TVIS_EXPANDED;
  if (SendNotify(&nm.hdr, TVN_ITEMEXPANDING) != 0) {
    // A refusal turns Qt's change back quietly, unless a handler deleted the item.
    if (still.isValid()) {
      ++quiet_;
      item->setExpanded(!expanded);
      --quiet_;
    }
    return;
  }
  if (!still.isValid()) return;
  nm.itemNew = itemInfo(item);
  SendNotify(&nm.hdr, TVN_ITEMEXPANDED);
  // A collapse around the caret moves the caret up to the item through SelectItem, which sends the
  // selection notifications.
  if (!expanded && isBelow(tree_->currentItem(), item)) SelectItem(item);
}
