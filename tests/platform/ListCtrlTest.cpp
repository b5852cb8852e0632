#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
#include <QListView>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QString>
#include <QStringList>
#include <vector>
#include "platform/ImageList.h"
#include "platform/ItemSizeCache.h"
#include "platform/ListCtrl.h"
#include "platform/Wnd.h"

namespace {

struct Shown {
  QString text;
  int image;
  DWORD_PTR data;
  QVariant alignment;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> itemsOf(const CListCtrl& list) {
  std::vector<Shown> items;
  for (int i = 0; i < list.GetItemCount(); ++i)
    items.push_back({list.GetItemText(i, 0), list.GetItemImage(i), list.GetItemData(i),
                     list.GetModel()->index(i, 0).data(Qt::TextAlignmentRole)});
  return items;
}

}  // namespace

// Items inserted at once are those InsertItem makes one by one: in their
// order from the index given (clamped), with their texts, images, values
// and the column's format; a sorted list puts each where its text sorts.
TEST(ListCtrl, ItemsInsertedAtOnceAreThoseInsertedOneByOne) {
  CWnd owner;
  const std::vector<LVNEWITEM> middle = {{"b", 1, 20}, {"c", -1, 30}};
  CListCtrl* lists[2];
  for (CListCtrl*& list : lists) {
    list = new CListCtrl;
    ASSERT_TRUE(list->Create(WS_CHILD | LVS_REPORT, QRect(0, 0, 200, 100), &owner, 2));
    list->InsertColumn(0, "Nom", LVCFMT_RIGHT, 100);
    list->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, 0, "a", 0, 0, 0, 10);
    list->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, 1, "d", 0, 0, 2, 40);
  }
  for (size_t k = 0; k < middle.size(); ++k)
    lists[0]->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, int(1 + k), middle[k].text, 0, 0, middle[k].image,
                         middle[k].data);
  EXPECT_EQ(lists[1]->InsertItems(1, middle), 1);
  EXPECT_EQ(itemsOf(*lists[1]), itemsOf(*lists[0]));
  EXPECT_EQ(lists[1]->GetItemText(2, 0), "c");
  EXPECT_EQ(lists[1]->InsertItems(99, {{"e", 0, 50}}), 4);
  EXPECT_EQ(lists[1]->GetItemData(4), DWORD_PTR(50));
  EXPECT_EQ(lists[1]->InsertItems(-1, {{"f", 0, 60}}), -1);

  auto* sorted = new CListCtrl;
  ASSERT_TRUE(sorted->Create(WS_CHILD | LVS_REPORT | LVS_SORTASCENDING, QRect(0, 0, 200, 100), &owner, 3));
  sorted->InsertItem(0, "b");
  EXPECT_EQ(sorted->InsertItems(0, {{"c", 0, 3}, {"a", 0, 1}}), 0);
  ASSERT_EQ(sorted->GetItemCount(), 3);
  EXPECT_EQ(sorted->GetItemText(0, 0) + sorted->GetItemText(1, 0) + sorted->GetItemText(2, 0), "abc");
  EXPECT_EQ(sorted->GetItemData(0), DWORD_PTR(1));
  EXPECT_EQ(sorted->GetItemData(2), DWORD_PTR(3));
}

// Every item of a fresh icon view gets the size its own label and picture
// have alone, whatever the item measured before it: a picture or none, a
// label with a line break, the item under a drop.
TEST(ListCtrl, EachIconIsMeasuredAsItsOwnLabelAndPicture) {
  CImageList large;
  ASSERT_TRUE(large.Create(32, 32, 0, 1, 1));
  QPixmap picture(32, 32);
  picture.fill(Qt::blue);
  large.Add(QIcon(picture));
  struct Item {
    QString text;
    int image;
  };
  const std::vector<Item> items = {{"mm mm mm mm mm mm", 0}, {"mm mm mm mm mm mm", -1}, {"two lines", 0},
                                   {"two\nlines", 0},        {"W", -1},                  {"W", 0},
                                   {"", 0},                  {"mm mm mm mm mm mm", 7},   {"Été", 0}};
  const auto sizes = [&](const std::vector<Item>& shown, int dropOn) {
    CWnd owner;
    owner.resize(400, 300);
    auto* list = new CListCtrl;
    EXPECT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_ICON, QRect(0, 0, 400, 300), &owner, 2));
    list->SetImageList(&large, LVSIL_NORMAL);
    std::vector<LVNEWITEM> made;
    for (const Item& item : shown) made.push_back({item.text, item.image, 0});
    list->InsertItems(0, made);
    if (dropOn >= 0) list->SetItemState(dropOn, LVIS_DROPHILITED, LVIS_DROPHILITED);
    std::vector<QSize> result;
    for (int i = 0; i < list->GetItemCount(); ++i)
      result.push_back(list->GetIconView()->sizeHintForIndex(list->GetModel()->index(i, 0)));
    owner.DestroyWindow();
    return result;
  };
  for (const int drop : {-1, 2}) {
    tallix::ItemSizeCache::Clear();
    std::vector<QSize> alone;
    for (size_t k = 0; k < items.size(); ++k)
      alone.push_back(sizes({items[k]}, int(k) == drop ? 0 : -1).front());
    tallix::ItemSizeCache::Clear();
    EXPECT_EQ(sizes(items, drop), alone) << drop;
  }
}

namespace {

// A style that counts the labels it measures, each as wide as its text.
class CountingStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type != CT_ItemViewItem) return QProxyStyle::sizeFromContents(type, option, size, widget);
    ++measured;
    return QSize(int(qstyleoption_cast<const QStyleOptionViewItem*>(option)->text.size()), 20);
  }
  mutable qsizetype measured = 0;
};

}  // namespace

// The labels of a list larger than the shared sizes' least bound stay kept
// in both formats it was shown in: a new list of them, in a window of
// another size, with the focus and a details column, measures none of them
// in either format.
TEST(ListCtrl, TheLabelsOfALargeListStayMeasuredInEachFormat) {
  const QString before = QApplication::style()->name();
  auto* style = new CountingStyle;  // the application's from now on, for every list
  QApplication::setStyle(style);
  tallix::ItemSizeCache::Clear();
  CWnd owner;
  owner.resize(400, 300);
  owner.show();
  QApplication::setActiveWindow(&owner);
  std::vector<LVNEWITEM> items(size_t(tallix::ItemSizeCache::kMinEntries + 1000), LVNEWITEM{});
  for (size_t i = 0; i < items.size(); ++i) items[i].text = QString::number(i);
  const auto show = [&](QSize size, bool again) {
    auto* list = new CListCtrl;
    EXPECT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_ICON, QRect(QPoint(0, 0), size), &owner, 2));
    if (again) list->InsertColumn(0, "Nom", LVCFMT_LEFT, 100);
    list->InsertItems(0, items);
    if (again) list->GetIconView()->setFocus();
    std::vector<qsizetype> measured;
    for (const DWORD format : {LVS_ICON, LVS_SMALLICON}) {
      list->ModifyStyle(LVS_TYPEMASK, format);
      list->GetIconView()->doItemsLayout();
      measured.push_back(style->measured);
    }
    list->DestroyWindow();
    return measured;
  };
  const std::vector<qsizetype> first = show({400, 300}, false);
  ASSERT_GE(first[0], qsizetype(items.size()));
  ASSERT_GE(first[1], first[0] + qsizetype(items.size()));
  // (Its hidden details view may measure a row for its height.)
  const std::vector<qsizetype> again = show({600, 500}, true);
  EXPECT_LT(again[0] - first[1], 10);
  EXPECT_LT(again[1] - first[1], 10);
  owner.DestroyWindow();
  QApplication::setStyle(before);
}

// Columns added or removed through the model, as the list helpers do, take
// the items' cells with them; a column never captioned shows its number,
// and only cells made under a column's format are aligned by it.
TEST(ListCtrl, ColumnsChangedThroughTheModelMoveTheCellsWithThem) {
  CWnd owner;
  auto* list = new CListCtrl;
  ASSERT_TRUE(list->Create(WS_CHILD | LVS_REPORT, QRect(0, 0, 200, 100), &owner, 2));
  list->InsertColumn(0, "Nom", LVCFMT_RIGHT, 80);
  list->InsertItem(0, "a");
  list->InsertItem(1, "b");
  list->InsertColumn(1, "Détails", LVCFMT_LEFT, 80);
  ASSERT_TRUE(list->SetItemText(0, 1, "x"));
  QAbstractItemModel* model = list->GetModel();
  const auto alignment = [&](int item, int column) { return model->index(item, column).data(Qt::TextAlignmentRole); };
  EXPECT_EQ(alignment(0, 0), QVariant(int(Qt::AlignRight | Qt::AlignVCenter)));
  EXPECT_FALSE(alignment(0, 1).isValid());

  ASSERT_TRUE(model->insertColumns(0, 1));
  EXPECT_EQ(list->GetItemText(0, 1) + list->GetItemText(0, 2) + list->GetItemText(1, 1), "axb");
  EXPECT_EQ(list->GetItemText(0, 0), "");
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(1));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant("Nom"));
  EXPECT_EQ(alignment(0, 1), QVariant(int(Qt::AlignRight | Qt::AlignVCenter)));

  ASSERT_TRUE(model->removeColumns(0, 1));
  EXPECT_EQ(list->GetItemText(0, 0) + list->GetItemText(0, 1), "ax");
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant("Détails"));
  ASSERT_TRUE(list->DeleteColumn(1));
  EXPECT_EQ(model->columnCount(), 1);
  EXPECT_EQ(list->GetItemText(0, 1), "");
  EXPECT_EQ(list->GetItemText(1, 0), "b");
}
