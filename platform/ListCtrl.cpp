/*
 * Wraps a Qt list view and tree view behind one list control with Windows list-view calls. Both
 * views show the same ListItemModel and share one selection model, and a stacked layout shows the
 * tree view in report mode and the list view for icons, small icons and lists. Item texts, images,
 * data and stored states live in the model, while selection and focus live in the shared selection
 * model. Mouse input and header clicks go back to the parent as list-view notifications through
 * SendNotify, and callback cells ask the parent for their text through fetchText. applyMode runs
 * after each change of style or image list: it sets up both views and decides which item sizes
 * kept in the model still hold.
 */
#include "platform/ListCtrl.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>

#include "charset/Cp1252.h"
#include "platform/DC.h"
#include "platform/ImageList.h"
#include "platform/ItemSizeCache.h"
#include "platform/ListItemModel.h"
#include "platform/ScrollWnd.h"
#include "platform/StringCompare.h"

namespace {

using Model = tallix::ListItemModel;
// Roles under which the model keeps an item's image index and its stored state bits.
constexpr int kImageRole = Model::kImageRole;
constexpr int kStateRole = Model::kStateRole;

}  // namespace

// Either view of the list: mouse input becomes the list's notifications,
// and every paint starts with the list's erase step.
template <class Base>
class CListCtrl::View : public Base {
 public:
  // Editing and Qt's own drag are turned off: items change only through the list's calls, and a
  // drag begins only as LVN_BEGINDRAG from mouseMoveEvent.
  explicit View(CListCtrl* owner) : Base(owner), owner_(owner) {
    Base::setEditTriggers(QAbstractItemView::NoEditTriggers);
    Base::setDragEnabled(false);
    Base::setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    Base::setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  }

 protected:
  // Records the left-button press before the base handles it, so a later move knows which item a
  // drag starts from and how far the pointer has gone; pressed_ is persistent, so it becomes
  // invalid if that item is removed while the button is held.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      pressed_ = Base::indexAt(event->position().toPoint());
      pressPos_ = event->position().toPoint();
      dragStarted_ = false;
    }
    Base::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Without a held left button, or with the press on empty space, the base view handles the move
    // as usual.
    if (!(event->buttons() & Qt::LeftButton) || !pressed_.isValid()) {
      Base::mouseMoveEvent(event);
      return;
    }
    // Dragging an item is the program's to start.
    event->accept();
    // The notice goes once per press, and only after the pointer travels the drag distance: with a
    // distance of 10, a move of (6, 5) from the press has Manhattan length 11 and starts it, while
    // (4, 5) does not. Not passing the move on keeps the base view from changing the selection
    // while an item is dragged.
    if (dragStarted_ || (event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
      return;
    dragStarted_ = true;
    NMLISTVIEW nm;
    nm.iItem = pressed_.row();
    nm.ptAction = pressPos_;
    nm.lParam = LPARAM(owner_->GetItemData(nm.iItem));
    owner_->SendNotify(&nm.hdr, LVN_BEGINDRAG);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Clearing the press ends any drag in progress, so later moves without a fresh press go to the
    // base view.
    pressed_ = QPersistentModelIndex();
    Base::mouseReleaseEvent(event);
  }
  // The base handler is never called, so a double click only sends NM_DBLCLK, and double clicks of
  // other buttons are swallowed; a double click on empty space reports item -1 and column 0.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    NMITEMACTIVATE nm;
    const QModelIndex index = Base::indexAt(event->position().toPoint());
    nm.iItem = index.isValid() ? index.row() : -1;
    nm.iSubItem = index.isValid() ? index.column() : 0;
    nm.ptAction = event->position().toPoint();
    owner_->SendNotify(&nm.hdr, NM_DBLCLK);
  }
  void changeEvent(QEvent* event) override {
    // The shared sizes are kept by font; a style may change in place.
    if (event->type() == QEvent::StyleChange) tallix::ItemSizeCache::Clear();
    // A new font or style changes every label's measured size, so this list's kept sizes and the
    // delegate's last option are dropped too.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) owner_->forgetItemSizes();
    Base::changeEvent(event);
  }
  // The erase step draws on the viewport with its own painter, which the inner block closes before
  // the base view opens another painter on the same viewport.
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(Base::viewport());
      CDC dc(&painter);
      owner_->OnEraseBkgnd(&dc);
    }
    Base::paintEvent(event);
  }

 private:
  CListCtrl* owner_;
  // Item under the last left press; invalid when the press hit no item, or after release.
  QPersistentModelIndex pressed_;
  QPoint pressPos_;
  // Set once LVN_BEGINDRAG has gone for the current press.
  bool dragStarted_ = false;
};

// Images from the list's image lists; without full-row selection only the
// item column shows as selected.
class CListCtrl::Delegate : public QStyledItemDelegate {
 public:
  // report_ tells the tree view's delegate from the icon view's, and decides alignment, per-column
  // selection and whether sizes are cached.
  Delegate(CListCtrl* owner, bool report) : QStyledItemDelegate(owner), owner_(owner), report_(report) {}
  // The next item is measured from its own option.
  void forgetLastMeasured() const { lastStyle_ = nullptr; }

 protected:
  // Fills the option as the base does, then applies the list's rules; the view's alignment is read
  // first because the base call may overwrite it from the model's alignment.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    const Qt::Alignment viewAlignment = option->displayAlignment;
    QStyledItemDelegate::initStyleOption(option, index);
    // A column's format aligns its cells in details only: icons and lists
    // place their labels as the view does.
    if (!report_) option->displayAlignment = viewAlignment;
    // While an item is drop-highlighted, it alone shows as selected and active; the real selection
    // stays hidden until the highlight is cleared.
    if (owner_->dropHilite_.isValid()) {
      if (index.row() == owner_->dropHilite_.row())
        option->state |= QStyle::State_Selected | QStyle::State_Active;
      else
        option->state &= ~QStyle::State_Selected;
    }
    // Without LVS_EX_FULLROWSELECT, a selected report row highlights only its first column.
    if (report_ && index.column() > 0 && !(owner_->exStyle_ & LVS_EX_FULLROWSELECT))
      option->state &= ~QStyle::State_Selected;
    if (index.column() != 0) return;
    // Only the item column carries an image: large icon mode draws from the normal list, and every
    // other mode draws from the small one.
    const bool large = !report_ && (owner_->GetStyle() & LVS_TYPEMASK) == LVS_ICON;
    CImageList* images = large ? owner_->normalImages_ : owner_->smallImages_;
    const int image = owner_->model_->image(index.row());
    // A missing image list, a negative index or a null picture leaves the item without a
    // decoration.
    if (!images || image < 0) return;
    const QPixmap picture = images->GetImage(image);
    if (picture.isNull()) return;
    // Items share a few pictures: each becomes an icon once, not once per item.
    if (picture.cacheKey() != iconKey_) {
      icon_ = QIcon(picture);
      iconKey_ = picture.cacheKey();
    }
    option->icon = icon_;
    option->features |= QStyleOptionViewItem::HasDecoration;
    // The decoration takes the picture's own size, not the view's icon size.
    option->decorationSize = picture.size();
  }
  // The icon view lays every item out again after each insert or removal;
  // each item is measured once, until its text, its image or the view's
  // way of showing items changes, and a label that any list measured before
  // in the same way is not laid out as text again (ItemSizeCache).
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The report view and subitem columns take the base size, uncached.
    if (report_ || index.column() != 0) return QStyledItemDelegate::sizeHint(option, index);
    Model* model = owner_->model_;
    const int row = index.row();
    // Each format keeps its own sizes: going back to one measures nothing.
    const DWORD format = owner_->GetStyle() & LVS_TYPEMASK;
    // Slot 0 is large icons, 1 small icons and 2 the list format; the model keeps one size per row
    // in each slot.
    const int slot = format == LVS_ICON ? 0 : format == LVS_SMALLICON ? 1 : 2;
    // A size kept for this row and slot is returned without asking the style.
    if (const QSize kept = model->keptSize(row, slot); kept.isValid()) return kept;
    // As QStyledItemDelegate measures, through the sizes shared by all views.
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // An item that differs from the one measured last only in its label is
    // measured with that one's option: a view of many items fills no option
    // per item.
    // The shared sizes keep room for every label of this list.
    tallix::ItemSizeCache::Hold(model->rowCount());
    // A null text takes the full path below, through initStyleOption.
    const QString* text = model->text(row);
    const Likeness like = likenessOf(row, text != nullptr);
    QSize size;
    // The fast path needs a one-line text, the same likeness and style as the last item, and a
    // view option that SameWay finds equal to the last one; it then only swaps the text into the
    // last filled option. A text holding a line break always goes through initStyleOption.
    if (text && !text->contains(QLatin1Char('\n')) && like == lastLike_ && lastStyle_ == style &&
        tallix::ItemSizeCache::SameWay(style, option, lastIn_)) {
      lastOut_.text = *text;
      size = tallix::ItemSizeCache::Measure(style, lastOut_, widget);
    } else {
      // Otherwise the incoming option, the filled one and what made them are all kept, so the next
      // item can be compared with them.
      lastIn_ = option;
      lastOut_ = option;
      initStyleOption(&lastOut_, index);
      lastLike_ = like;
      lastStyle_ = style;
      size = tallix::ItemSizeCache::Measure(style, lastOut_, widget);
    }
    // Kept for this row and slot until forgetItemSizes or the model drops it.
    model->keepSize(row, slot, size);
    return size;
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    // Grid lines appear only in report mode with LVS_EX_GRIDLINES: each cell draws its right and
    // bottom edges, so neighbouring cells complete the grid, and save/restore keeps the pen out of
    // later paints.
    if (!report_ || !(owner_->exStyle_ & LVS_EX_GRIDLINES)) return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }

 private:
  // What of an item, besides its label, its option is made from.
  struct Likeness {
    int image = -1;
    // The picture's cacheKey, so a picture changed at the same image index no longer matches.
    qint64 picture = 0;
    int format = -1;
    bool hasText = false;
    int dropHilite = 0;  // 0 none in the list, 1 this item, 2 another
    bool operator==(const Likeness&) const = default;
  };
  // Reads image, picture and format the way initStyleOption uses them: the picture comes from the
  // normal list in large icon mode and from the small list otherwise, and an item without an image
  // keeps picture 0.
  Likeness likenessOf(int row, bool hasText) const {
    Likeness like;
    like.image = owner_->model_->image(row);
    const bool large = (owner_->GetStyle() & LVS_TYPEMASK) == LVS_ICON;
    if (CImageList* images = large ? owner_->normalImages_ : owner_->smallImages_; images && like.image >= 0)
      like.picture = images->GetImage(like.image).cacheKey();
    like.format = owner_->model_->format(row);
    like.hasText = hasText;
    if (owner_->dropHilite_.isValid()) like.dropHilite = owner_->dropHilite_.row() == row ? 1 : 2;
    return like;
  }

  CListCtrl* owner_;
  bool report_;
  mutable QIcon icon_;  // the icon of the picture last drawn or measured
  // Key of the picture icon_ was built from.
  mutable qint64 iconKey_ = 0;
  // The item measured last: the view's option, the item's and what made it.
  mutable QStyleOptionViewItem lastIn_;
  mutable QStyleOptionViewItem lastOut_;
  mutable Likeness lastLike_;
  // Compared by address only; forgetLastMeasured resets it to null, so the next item cannot take
  // the fast path.
  mutable const QStyle* lastStyle_ = nullptr;
};

// Built once on the first call, chaining the base window's map.
const CMessageMap& CListCtrl::messageMap() {
  static const CMessageMap map = MessageMapOf<CListCtrl>(CWnd::messageMap());
  return map;
}

CListCtrl::CListCtrl(QWidget* parent) : CWnd(parent), model_(new Model(this)) {
  // The model asks the list for a callback cell's text through this hook.
  model_->fetchText = [this](int row, int column) { fetchText(row, column); };
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  auto* icons = new View<QListView>(this);
  auto* report = new View<QTreeView>(this);
  iconView_ = icons;
  reportView_ = report;
  iconView_->setModel(model_);
  reportView_->setModel(model_);
  // The tree view drops its own selection model for the list view's, so selection and the current
  // item hold across modes, and every state call reads the list view's model; setSelectionModel
  // does not delete the model it replaces, so it is deleted here.
  QItemSelectionModel* unused = reportView_->selectionModel();
  reportView_->setSelectionModel(iconView_->selectionModel());
  delete unused;
  iconView_->setItemDelegate(new Delegate(this, false));
  reportView_->setItemDelegate(new Delegate(this, true));
  reportView_->setRootIsDecorated(false);
  reportView_->setItemsExpandable(false);
  reportView_->setUniformRowHeights(true);
  reportView_->setAllColumnsShowFocus(true);
  reportView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  reportView_->header()->setStretchLastSection(false);
  reportView_->header()->setMinimumSectionSize(0);
  reportView_->header()->setSectionsMovable(false);
  // A header click becomes LVN_COLUMNCLICK with the column in iSubItem, unless LVS_NOSORTHEADER is
  // set.
  connect(reportView_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (GetStyle() & LVS_NOSORTHEADER) return;
    NMLISTVIEW nm;
    nm.iSubItem = column;
    SendNotify(&nm.hdr, LVN_COLUMNCLICK);
  });
  // Columns made through the model directly are adopted; the list's own column calls mute this
  // through changingColumns_.
  connect(model_, &QAbstractItemModel::columnsInserted, this, &CListCtrl::adoptModelColumns);
  connect(model_, &QAbstractItemModel::columnsRemoved, this, &CListCtrl::adoptModelColumns);
  connect(model_, &QAbstractItemModel::headerDataChanged, this, &CListCtrl::adoptModelColumns);
  stack_->addWidget(iconView_);
  stack_->addWidget(reportView_);
  // Picks the visible view and sets both views up for the initial style.
  applyMode();
}

CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD style, const QRect& rect, QWidget* parent, UINT nID) {
  // An empty rect leaves the geometry as it is.
  if (!rect.isEmpty()) setGeometry(rect);
  return CWnd::Create(style, parent, nID);
}

// Only the report view uses the extended flags (grid lines, full-row selection), so only it
// repaints; the previous flags are returned.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  const DWORD old = exStyle_;
  exStyle_ = exStyle;
  reportView_->viewport()->update();
  return old;
}

QAbstractItemView* CListCtrl::GetItemView() const {
  // LVS_REPORT shows the tree view, and every other mode shows the list view.
  return (GetStyle() & LVS_TYPEMASK) == LVS_REPORT ? static_cast<QAbstractItemView*>(reportView_) : iconView_;
}

QTreeView* CListCtrl::GetReportView() const { return reportView_; }
QAbstractItemModel* CListCtrl::GetModel() const { return model_; }
QListView* CListCtrl::GetIconView() const { return iconView_; }

void CListCtrl::GetClientRect(QRect* rect) const {
  // The client area is the visible view's viewport at origin 0,0, so the header and frame lie
  // outside it.
  if (rect) *rect = QRect(QPoint(0, 0), GetItemView()->viewport()->size());
}

void CListCtrl::OnStyleChanged(DWORD, DWORD) { applyMode(); }

void CListCtrl::forgetItemSizes() {
  model_->forgetSizes();
  // Only the icon view's delegate caches sizes, so only it is reset.
  static_cast<Delegate*>(iconView_->itemDelegate())->forgetLastMeasured();
}

void CListCtrl::applyMode() {
  // The sizes kept in each format hold until the pictures change.
  if (normalImages_ != measuredImages_[0] || smallImages_ != measuredImages_[1]) {
    measuredImages_ = {normalImages_, smallImages_};
    forgetItemSizes();
  } else {
    static_cast<Delegate*>(iconView_->itemDelegate())->forgetLastMeasured();
  }
  const DWORD style = GetStyle();
  const DWORD mode = style & LVS_TYPEMASK;
  const auto selection =
      (style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection;
  iconView_->setSelectionMode(selection);
  reportView_->setSelectionMode(selection);
  // Header visibility and clickability follow the style in every mode, so they still hold after a
  // switch back to report.
  reportView_->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
  reportView_->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
  for (QAbstractItemView* v :
       {static_cast<QAbstractItemView*>(iconView_), static_cast<QAbstractItemView*>(reportView_)})
    static_cast<QFrame*>(v)->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  if (mode == LVS_REPORT) {
    // Without a small image list, the report view keeps its current icon size.
    if (smallImages_) reportView_->setIconSize(smallImages_->GetImageSize());
    stack_->setCurrentWidget(reportView_);
  } else {
    const bool large = mode == LVS_ICON;
    iconView_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    iconView_->setMovement(QListView::Static);
    iconView_->setDragEnabled(false);
    // LVS_LIST runs items down in columns; icons and small icons run across in rows, both
    // wrapping.
    iconView_->setFlow(mode == LVS_LIST ? QListView::TopToBottom : QListView::LeftToRight);
    iconView_->setWrapping(true);
    // Small icons and lists lay each label out whole.
    iconView_->setUniformItemSizes(false);
    // With LVS_AUTOARRANGE the view lays items out again on resize; otherwise positions stay
    // fixed.
    iconView_->setResizeMode((style & LVS_AUTOARRANGE) ? QListView::Adjust : QListView::Fixed);
    iconView_->setSpacing(large ? 4 : 1);
    // Only large icons wrap their labels, over the cell's two label lines.
    iconView_->setWordWrap(large);
    CImageList* images = large ? normalImages_ : smallImages_;
    iconView_->setIconSize(images ? images->GetImageSize() : (large ? QSize(32, 32) : QSize(16, 16)));
    // Large icons sit in cells of two label lines, as wide as the platform's.
    const QSize icon = iconView_->iconSize();
    const int labels = 2 * iconView_->fontMetrics().height();
    // With 32-pixel icons and a 16-pixel font line, a cell is max(84, 84) = 84 wide and 32 + 32 +
    // 12 = 76 tall; small icons and lists use no grid.
    iconView_->setGridSize(large ? QSize(std::max(icon.width() * 2 + 20, 84), icon.height() + labels + 12) : QSize());
    stack_->setCurrentWidget(iconView_);
  }
  // Focus given to the list goes to the visible view, and a view that held the focus hands it to
  // the one now shown.
  setFocusProxy(GetItemView());
  if (QWidget* focus = QApplication::focusWidget(); focus && (focus == iconView_ || focus == reportView_))
    GetItemView()->setFocus(Qt::OtherFocusReason);
}

void CListCtrl::OnDestroy() {
  // Every item's LVN_DELETEITEM goes out before the window itself is destroyed.
  DeleteAllItems();
  CWnd::OnDestroy();
}

// The model keeps at least one column even before the first InsertColumn, so zero list columns
// still count as one for index checks.
int CListCtrl::modelColumns() const { return std::max(columns_, 1); }

// Columns added or captioned through the model itself (as the list helpers
// do on the report view) become the list's columns.
void CListCtrl::adoptModelColumns() {
  // Skipped while InsertColumn or DeleteColumn change the model themselves. New columns get left
  // formats, and columns that are gone drop their trailing formats.
  if (changingColumns_) return;
  columns_ = model_->columnCount();
  headerMade_ = true;
  formats_.resize(size_t(columns_), LVCFMT_LEFT);
}

int CListCtrl::InsertColumn(int column, const QString& heading, int format, int width, int) {
  if (column < 0) return -1;
  const QScopedValueRollback<bool> own(changingColumns_, true);
  // Indexes past the end append. The first column takes over the model's existing column instead
  // of adding one: with no columns, InsertColumn(5, ...) returns 0 and the model keeps one column.
  column = std::min(column, columns_);
  if (columns_ > 0) model_->insertColumn(column);
  ++columns_;
  headerMade_ = true;
  formats_.insert(formats_.begin() + column, format);
  model_->setHeaderData(column, Qt::Horizontal, heading, Qt::DisplayRole);
  model_->setHeaderData(column, Qt::Horizontal, int(Model::alignmentOf(format)), Qt::TextAlignmentRole);
  // A negative width leaves the header's section size as it is; the last argument is unused.
  if (width >= 0) reportView_->header()->resizeSection(column, width);
  return column;
}

BOOL CListCtrl::DeleteColumn(int column) {
  if (column < 0 || column >= columns_) return FALSE;
  const QScopedValueRollback<bool> own(changingColumns_, true);
  // The last column cannot leave the model, so only its caption is cleared and its cells stay.
  if (columns_ > 1)
    model_->removeColumn(column);
  else
    model_->setHeaderData(0, Qt::Horizontal, QVariant(), Qt::DisplayRole);
  formats_.erase(formats_.begin() + column);
  --columns_;
  return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const {
  return column >= 0 && column < modelColumns() ? reportView_->header()->sectionSize(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= modelColumns() || width < 0) return FALSE;
  reportView_->header()->resizeSection(column, width);
  return TRUE;
}

// Null until a column has been made, either by InsertColumn or through the model.
QHeaderView* CListCtrl::GetHeaderCtrl() const { return headerMade_ ? reportView_->header() : nullptr; }

int CListCtrl::GetItemCount() const { return model_->rowCount(); }

int CListCtrl::InsertItem(int item, const QString& text, int image) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
}

int CListCtrl::InsertItem(UINT mask, int item, const QString& text, UINT state, UINT stateMask, int image,
                          LPARAM data) {
  // A negative index fails with -1, and indexes past the end append.
  if (item < 0) return -1;
  int row = std::min(item, GetItemCount());
  // With LVS_SORTASCENDING and a text, the given index is ignored: the item goes after every item
  // whose first-column text compares before or equal to it in CP1252 by the locale, so equal texts
  // keep their insertion order. The scan converts each item's text, so the cost grows with the
  // list.
  if ((GetStyle() & LVS_SORTASCENDING) && (mask & LVIF_TEXT)) {
    const std::string key = tallix::toCp1252(text);
    row = 0;
    while (row < GetItemCount() &&
           tallix::CompareTextLocale(tallix::toCp1252(GetItemText(row, 0)).c_str(), key.c_str()) <= 0)
      ++row;
  }
  Model::NewItem made;
  made.hasText = mask & LVIF_TEXT;
  if (made.hasText) made.text = text;
  if ((mask & LVIF_IMAGE) && image >= 0) made.image = image;
  if (mask & LVIF_PARAM) made.data = DWORD_PTR(data);
  model_->insertItems(row, {made}, formats_);
  // State is set after insertion through SetItemState, so selection and focus go to the selection
  // model.
  if ((mask & LVIF_STATE) && stateMask) SetItemState(row, state, stateMask);
  return row;
}

void CListCtrl::notifyDelete(int item) {
  NMLISTVIEW nm;
  nm.iItem = item;
  nm.lParam = LPARAM(GetItemData(item));
  SendNotify(&nm.hdr, LVN_DELETEITEM);
}

BOOL CListCtrl::DeleteItem(int item) {
  // The notification's handler may delete items, so the index is checked again before removal.
  if (!validItem(item)) return FALSE;
  notifyDelete(item);
  if (!validItem(item)) return FALSE;
  model_->removeRow(item);
  return TRUE;
}

int CListCtrl::InsertItems(int item, const std::vector<LVNEWITEM>& items) {
  if (item < 0) return -1;
  const int first = std::min(item, GetItemCount());
  // Without sorting, all items enter the model in one insertion at first; with LVS_SORTASCENDING,
  // each goes through InsertItem in turn.
  if (GetStyle() & LVS_SORTASCENDING) {
    // Each goes where its text sorts.
    int at = -1;
    for (const LVNEWITEM& one : items) {
      const int row = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, first, one.text, 0, 0, one.image, one.data);
      if (row < 0) return -1;
      // The lowest row any insertion reported; an empty batch returns first.
      at = at < 0 ? row : std::min(at, row);
    }
    return items.empty() ? first : at;
  }
  std::vector<Model::NewItem> made(items.size());
  for (size_t k = 0; k < items.size(); ++k) {
    made[k].text = items[k].text;
    // A negative image means the item has none.
    made[k].image = items[k].image >= 0 ? items[k].image : -1;
    made[k].data = DWORD_PTR(items[k].data);
  }
  model_->insertItems(first, made, formats_);
  return first;
}

BOOL CListCtrl::DeleteAllItems() {
  // Each item is notified in order before the model empties in one step.
  for (int i = 0; i < GetItemCount(); ++i) notifyDelete(i);
  model_->removeAll();
  return TRUE;
}

QString CListCtrl::GetItemText(int item, int subItem) const {
  // An out-of-range item or column gives an empty string; the text is read through the display
  // role, as the views read it.
  if (!validItem(item) || subItem < 0 || subItem >= modelColumns()) return QString();
  return model_->index(item, subItem).data(Qt::DisplayRole).toString();
}

BOOL CListCtrl::SetItemText(int item, int subItem, const QString& text) {
  if (!validItem(item) || subItem < 0 || subItem >= modelColumns()) return FALSE;
  // The cell stops being a callback before its text is set, and setData reports the new text to
  // the views.
  model_->setCallbackQuietly(item, subItem, false);
  return model_->setData(model_->index(item, subItem), text, Qt::DisplayRole);
}

BOOL CListCtrl::SetItemTextCallback(int item, int subItem) {
  if (!validItem(item) || subItem < 0 || subItem >= modelColumns()) return FALSE;
  // The views hear of it only when a text they may show goes (a new item's
  // cell has none): a list being filled stays quiet.
  const bool hadText = model_->hasText(item, subItem);
  model_->setCallbackQuietly(item, subItem, true);
  model_->setTextQuietly(item, subItem, std::nullopt);
  if (hadText) {
    const QModelIndex index = model_->index(item, subItem);
    emit model_->dataChanged(index, index, {Qt::DisplayRole});
  }
  return TRUE;
}

// The text is kept as the cell's own without telling the views: they are
// asking for it now.
void CListCtrl::fetchText(int item, int subItem) {
  // A persistent index follows the cell if the parent's handler inserts or removes items, and
  // turns invalid if the cell goes.
  const QPersistentModelIndex index = model_->index(item, subItem);
  NMLVDISPINFO nm;
  nm.iItem = item;
  nm.iSubItem = subItem;
  nm.lParam = LPARAM(GetItemData(item));
  SendNotify(&nm.hdr, LVN_GETDISPINFO);
  // The parent may have set the text, or deleted the item, meanwhile.
  if (!index.isValid() || model_->hasText(index.row(), index.column())) return;
  model_->setTextQuietly(index.row(), index.column(), nm.text);
}

// Invalid items give 0, which cannot be told apart from a stored value of 0.
DWORD_PTR CListCtrl::GetItemData(int item) const { return validItem(item) ? DWORD_PTR(model_->value(item)) : 0; }

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  if (!validItem(item)) return FALSE;
  return model_->setData(model_->index(item, 0), QVariant::fromValue<qulonglong>(data), Model::kDataRole);
}

int CListCtrl::GetItemImage(int item) const { return validItem(item) ? model_->image(item) : -1; }

BOOL CListCtrl::SetItemImage(int item, int image) {
  if (!validItem(item)) return FALSE;
  // A negative image clears the role, so the item shows no picture.
  return model_->setData(model_->index(item, 0), image >= 0 ? QVariant(image) : QVariant(), kImageRole);
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
  if (!validItem(item)) return 0;
  const QModelIndex index = model_->index(item, 0);
  QItemSelectionModel* selection = iconView_->selectionModel();
  // Selected and focused come from the shared selection model, whatever the state role holds; the
  // other bits come from the role. Focused means the current index's row is this item.
  UINT state = index.data(kStateRole).toUInt() & ~(LVIS_SELECTED | LVIS_FOCUSED);
  if (selection->isSelected(index)) state |= LVIS_SELECTED;
  if (selection->currentIndex().isValid() && selection->currentIndex().row() == item) state |= LVIS_FOCUSED;
  return state & mask;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  // Item -1 applies the change to every item.
  if (item == -1) {
    // Nothing selected is one step for the selection model, whatever the count.
    if ((mask & LVIS_SELECTED) && !(state & LVIS_SELECTED)) {
      iconView_->selectionModel()->clearSelection();
      mask &= ~LVIS_SELECTED;
    }
    if (mask)
      for (int i = 0; i < GetItemCount(); ++i) SetItemState(i, state, mask);
    return TRUE;
  }
  if (!validItem(item)) return FALSE;
  const QModelIndex index = model_->index(item, 0);
  QItemSelectionModel* selection = iconView_->selectionModel();
  if (mask & LVIS_SELECTED) {
    const bool single = GetStyle() & LVS_SINGLESEL;
    // With LVS_SINGLESEL, selecting an item clears the others; Rows selects the whole row, so
    // every column shows it.
    if (state & LVIS_SELECTED)
      selection->select(index, (single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                                   QItemSelectionModel::Rows);
    else
      selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  }
  if (mask & LVIS_FOCUSED) {
    // Focus moves the current index without touching the selection; clearing focus acts only if
    // this item holds it.
    if (state & LVIS_FOCUSED)
      selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else if (selection->currentIndex().row() == item)
      selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  // Other bits are merged into the stored state: with old 0x0C, a mask of 0x08 and a state of 0,
  // the stored state becomes 0x04.
  const UINT kept = mask & ~(LVIS_SELECTED | LVIS_FOCUSED);
  if (kept) {
    const UINT old = index.data(kStateRole).toUInt();
    model_->setData(index, (old & ~kept) | (state & kept), kStateRole);
  }
  // Only one item at a time is drop-highlighted through dropHilite_, which the delegate reads when
  // it fills options; clearing acts only if this item held the highlight.
  if (mask & LVIS_DROPHILITED) {
    if (state & LVIS_DROPHILITED)
      dropHilite_ = index;
    else if (dropHilite_ == index)
      dropHilite_ = QPersistentModelIndex();
    GetItemView()->viewport()->update();
  }
  return TRUE;
}

// Counts the rows that selectedRows reports for column 0.
UINT CListCtrl::GetSelectedCount() const { return UINT(iconView_->selectionModel()->selectedRows(0).size()); }

// Answered from the selection model: its ranges and current index, never
// row by row, so a list of any length answers at once.
int CListCtrl::GetNextItem(int start, UINT flags) const {
  // The search starts after start, so start -1 begins at item 0; without selection or focus flags,
  // the answer is simply from.
  const int from = std::max(start + 1, 0);
  if (from >= GetItemCount()) return -1;
  if (!(flags & (LVNI_SELECTED | LVNI_FOCUSED))) return from;
  QItemSelectionModel* selection = iconView_->selectionModel();
  // The focused item is the current row, if it lies at or after from and, when LVNI_SELECTED is
  // also asked for, is selected.
  if (flags & LVNI_FOCUSED) {
    const QModelIndex current = selection->currentIndex();
    if (!current.isValid() || current.row() < from) return -1;
    if ((flags & LVNI_SELECTED) && !(GetItemState(current.row(), LVIS_SELECTED) & LVIS_SELECTED)) return -1;
    return current.row();
  }
  // An item counts as selected by its item column, as GetItemState has it.
  int first = -1;
  // The answer is the lowest row at or after from in any top-level range covering column 0: with
  // ranges over rows 2 to 4 and 8 to 9 and start 4, from is 5, the first range ends before it, and
  // the answer is 8.
  for (const QItemSelectionRange& range : selection->selection()) {
    if (!range.isValid() || range.parent().isValid() || range.left() > 0 || range.right() < 0) continue;
    const int row = std::max(range.top(), from);
    if (row <= range.bottom() && (first < 0 || row < first)) first = row;
  }
  return first;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  // Any which other than LVSIL_SMALL sets the normal list; applyMode sees the new pointer and
  // drops the kept sizes.
  CImageList*& slot = which == LVSIL_SMALL ? smallImages_ : normalImages_;
  CImageList* old = slot;
  slot = list;
  applyMode();
  GetItemView()->viewport()->update();
  return old;
}

CImageList* CListCtrl::GetImageList(int which) const { return which == LVSIL_SMALL ? smallImages_ : normalImages_; }

// The second argument is ignored; the item is scrolled just into view in the visible view.
BOOL CListCtrl::EnsureVisible(int item, BOOL) {
  if (!validItem(item)) return FALSE;
  GetItemView()->scrollTo(model_->index(item, 0), QAbstractItemView::EnsureVisible);
  return TRUE;
}

int CListCtrl::HitTest(QPoint point, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = point;
  const int item = HitTest(&info);
  if (flags) *flags = info.flags;
  return item;
}

// A point on an item is LVHT_ONITEMICON inside its icon rect and LVHT_ONITEMLABEL anywhere else on
// it.
int CListCtrl::HitTest(LVHITTESTINFO* info) const {
  if (!info) return -1;
  const QModelIndex index = GetItemView()->indexAt(info->pt);
  info->iItem = index.isValid() ? index.row() : -1;
  info->iSubItem = index.isValid() ? index.column() : 0;
  if (!index.isValid()) {
    info->flags = LVHT_NOWHERE;
    return -1;
  }
  QRect icon;
  GetItemRect(info->iItem, &icon, LVIR_ICON);
  info->flags = icon.contains(info->pt) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  return info->iItem;
}

// Bounds are the cell's visual rect, joined across all columns in report mode. Icon and label
// rects come from the style with an option built here, not from the delegate, using the view's
// icon size and, in large icon mode, the icon above a centred label; any code other than LVIR_ICON
// gives the text rect.
BOOL CListCtrl::GetItemRect(int item, QRect* rect, UINT code) const {
  if (!validItem(item) || !rect) return FALSE;
  QAbstractItemView* view = GetItemView();
  const QModelIndex index = model_->index(item, 0);
  QRect cell = view->visualRect(index);
  const bool report = view == reportView_;
  if (report && (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS))
    for (int c = 1; c < modelColumns(); ++c) cell = cell.united(view->visualRect(model_->index(item, c)));
  if (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS) {
    *rect = cell;
    return TRUE;
  }
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  option.rect = view->visualRect(index);
  option.font = view->font();
  option.text = index.data().toString();
  option.features = QStyleOptionViewItem::HasDisplay;
  option.decorationSize = view->iconSize();
  if (!report && (GetStyle() & LVS_TYPEMASK) == LVS_ICON) {
    option.decorationPosition = QStyleOptionViewItem::Top;
    option.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
  }
  if (index.data(kImageRole).isValid()) option.features |= QStyleOptionViewItem::HasDecoration;
  const QStyle::SubElement element =
      code == LVIR_ICON ? QStyle::SE_ItemViewItemDecoration : QStyle::SE_ItemViewItemText;
  *rect = view->style()->subElementRect(element, &option, view);
  return TRUE;
}

int CListCtrl::GetTopIndex() const {
  // Icon and small-icon layouts answer 0; other modes give the item at the viewport's top-left
  // corner, or 0 if there is none.
  const DWORD mode = GetStyle() & LVS_TYPEMASK;
  if (mode == LVS_ICON || mode == LVS_SMALLICON) return 0;
  const QModelIndex top = GetItemView()->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

int CListCtrl::GetCountPerPage() const {
  // Non-report modes count every item. Report mode divides the viewport height by the first row's
  // height, or by the font height when the list is empty, each at least 1: a 400-pixel viewport
  // with 20-pixel rows holds 20.
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return GetItemCount();
  const int row = GetItemCount() > 0 ? std::max(reportView_->visualRect(model_->index(0, 0)).height(), 1)
                                     : std::max(reportView_->fontMetrics().height(), 1);
  return reportView_->viewport()->height() / row;
}

BOOL CListCtrl::Scroll(QSize size) {
  tallix::ScrollQtAreaBy(GetItemView(), size);
  return TRUE;
}

// Draws nothing and reports the background as not erased; the views call it before each paint.
BOOL CListCtrl::OnEraseBkgnd(CDC*) { return FALSE; }
