// The icon view of a folder as a user meets it: its formats and their
// settings, opening an entry, deleting a slot's data, and the menus it
// changes while it is shown.
#include "app/MenuPopups.h"
#include "classlib/ProfileSettings.h"
#include "classlib/SettingsTable.h"
#include "datamodel/QXImageItems.h"
#include "platform/Menu.h"
#include "tests/app/ItemWindow.h"
#include "tests/support/MessageLog.h"
#include "tests/support/OverwriteClicker.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tallix::test;
using tallix::settings::kSettings;

namespace {

QWidget* listViewport(CQXIconView* view) { return view->GetListCtrl()->GetItemView()->viewport(); }

QPoint entryPoint(CQXIconView* view, int index) {
  QRect icon;
  view->GetListCtrl()->GetItemRect(index, &icon, LVIR_ICON);
  return icon.center();
}

// The texts of a main-menu popup's items ("-" a separator).
std::vector<QString> popupItems(int key) {
  std::vector<QString> items;
  for (QAction* action : GetMenuPopupByKey(key)->GetSafeHmenu()->actions())
    items.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
  return items;
}

TEST(IconViewFormat, AStoredTwoShowsLargeIconsAndIsWrittenBackAsOne) {
  TestEnvironment env(TestEnvironment::WithLanguageLibrary);
  MessageLog messages;
  AppWriteProfileInt(kSettings, "List Format", 2);
  {
    ItemWindow w;
    CQXIconView* view = w.showFolder("\\Calculator\\Matrix");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetListCtrl()->GetStyle() & LVS_TYPEMASK, LVS_ICON);
    EXPECT_GT(view->GetListCtrl()->GetItemCount(), 0);
  }
  EXPECT_EQ(AppGetProfileInt(kSettings, "List Format", -1), 1);
}

class IconView : public ::testing::Test {
 protected:
  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  MessageLog messages;
  ItemWindow w;
};

TEST_F(IconView, DetailsTakeTheStoredWidthsWhichOnlyLeavingDetailsWrites) {
  AppWriteProfileInt(kSettings, "LV Col1 Width", 150);
  AppWriteProfileInt(kSettings, "LV Col2 Width", 220);
  w.file(ItemWindow::matrix('A', 2), "\\Calculator\\Matrix\\MatA");
  CQXIconView* view = w.showFolder("\\Calculator\\Matrix");
  ASSERT_TRUE(view);
  w.frame->SendMessage(WM_COMMAND, 22405);
  COrvoListCtrl* list = view->GetListCtrl();
  ASSERT_EQ(list->GetStyle() & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_EQ(list->GetColumnWidth(0), 150);
  EXPECT_EQ(list->GetColumnWidth(1), 220);
  EXPECT_FALSE(list->GetItemText(0, 1).isEmpty());
  EXPECT_TRUE(list->GetItemText(1, 1).isEmpty());
  list->SetColumnWidth(0, 111);
  list->SetColumnWidth(1, 222);
  EXPECT_EQ(AppGetProfileInt(kSettings, "LV Col1 Width", 0), 150);
  w.frame->SendMessage(WM_COMMAND, 22403);
  EXPECT_EQ(list->GetStyle() & LVS_TYPEMASK, LVS_ICON);
  EXPECT_EQ(AppGetProfileInt(kSettings, "LV Col1 Width", 0), 111);
  EXPECT_EQ(AppGetProfileInt(kSettings, "LV Col2 Width", 0), 222);
}

// A fill, also of a view scrolled down with an entry selected, shows the
// folder's entries in order from the top, the first focused, none selected,
// in details with the columns as they were.
TEST_F(IconView, AFillShowsTheEntriesFromTheTopWithTheFirstFocused) {
  std::vector<QString> names;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "P" + std::to_string(100 + i);
    w.file(ItemWindow::program(name.c_str(), 10));
    names.push_back(QString::fromStdString(name));
  }
  CQXIconView* view = w.showFolder("\\Calculator\\Program");
  ASSERT_TRUE(view);
  COrvoListCtrl* list = view->GetListCtrl();
  QCoreApplication::processEvents();
  const auto expectFilled = [&](const char* step) {
    std::vector<QString> shown;
    for (int i = 0; i < list->GetItemCount(); ++i) shown.push_back(list->GetItemText(i, 0));
    EXPECT_EQ(shown, names) << step;
    EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 0) << step;
    EXPECT_EQ(list->GetSelectedCount(), 0u) << step;
    EXPECT_EQ(list->GetItemView()->verticalScrollBar()->value(), 0) << step;
  };
  expectFilled("shown");

  list->EnsureVisible(280, FALSE);
  list->SetItemState(280, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_GT(list->GetItemView()->verticalScrollBar()->value(), 0);
  view->Refill();
  QCoreApplication::processEvents();
  expectFilled("icons");

  w.frame->SendMessage(WM_COMMAND, 22405);
  list->SetColumnWidth(0, 123);
  list->SetColumnWidth(1, 234);
  list->EnsureVisible(280, FALSE);
  list->SetItemState(280, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  view->Refill();
  QCoreApplication::processEvents();
  expectFilled("details");
  EXPECT_EQ(list->GetColumnCount(), 2);
  EXPECT_EQ(list->GetColumnWidth(0), 123);
  EXPECT_EQ(list->GetColumnWidth(1), 234);
}

TEST_F(IconView, ADoubleClickOpensOnlyTheSelectedEntry) {
  w.file(ItemWindow::matrix('A', 2), "\\Calculator\\Matrix\\MatA");
  CQXIconView* view = w.showFolder("\\Calculator\\Matrix");
  ASSERT_TRUE(view);
  QWidget* viewport = listViewport(view);
  const QPoint a = entryPoint(view, 0);
  ASSERT_EQ(view->GetListCtrl()->GetSelectedCount(), 0u);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, a);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.frame->GetContentView(), view);

  QTest::mouseClick(viewport, Qt::LeftButton, {}, a);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, a);
  QCoreApplication::processEvents();
  EXPECT_NE(w.frame->GetContentView(), view);
  TreeSelectionInfo selection;
  ASSERT_TRUE(w.tree->GetSelection(&selection));
  EXPECT_STREQ(selection.path, "\\Calculator\\Matrix\\MatA");
}

TEST_F(IconView, DeletingADefaultSlotKeepsItsEntrySelected) {
  w.file(ItemWindow::matrix('A', 2), "\\Calculator\\Matrix\\MatA");
  CQXIconView* view = w.showFolder("\\Calculator\\Matrix");
  ASSERT_TRUE(view);
  const int count = view->GetListCtrl()->GetItemCount();
  QTest::mouseClick(listViewport(view), Qt::LeftButton, {}, entryPoint(view, 0));
  QTest::keyClick(view->GetListCtrl()->GetItemView(), Qt::Key_Delete);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.matrixRows("\\Calculator\\Matrix\\MatA"), 0);
  EXPECT_EQ(view->GetListCtrl()->GetItemCount(), count);
  TreeItemInfo info;
  info.mask = TreeItemInfo::kPath;
  ASSERT_TRUE(view->GetSelectedInfo(&info));
  EXPECT_STREQ(info.path, "\\Calculator\\Matrix\\MatA");
  w.frame->SendMessage(WM_COMMAND, 57643);
  EXPECT_EQ(w.matrixRows("\\Calculator\\Matrix\\MatA"), 2);
}

TEST_F(IconView, TheMenusComeBackAsTheFirstFolderHadThemAfterAnyNumberOfPages) {
  // An extension's sub-menu at the end of Edit.
  GetMenuPopupByKey(kPopupEdit)->GetSafeHmenu()->addMenu(QStringLiteral("Extension"))->addAction(QStringLiteral("x"));
  w.file(ItemWindow::matrix('A', 2), "\\Calculator\\Matrix\\MatA");
  ASSERT_TRUE(w.showFolder("\\Calculator\\Matrix"));
  const std::vector<QString> edit = popupItems(kPopupEdit), view = popupItems(kPopupView);
  EXPECT_EQ(view.at(2), CLanguageLibrary::LoadString(10039));
  EXPECT_EQ(edit.back(), QStringLiteral("Extension"));
  for (int i = 0; i < 20; ++i) {
    w.tree->SelectPath("\\Calculator\\Matrix\\MatA", FALSE);
    QCoreApplication::processEvents();
    ASSERT_FALSE(qobject_cast<CQXIconView*>(w.frame->GetContentView()));
    ASSERT_TRUE(w.showFolder("\\Calculator\\Matrix"));
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(popupItems(kPopupEdit), edit);
  EXPECT_EQ(popupItems(kPopupView), view);
}

}  // namespace

// A name holds the calculator's codes: the tree and every format of the icon
// view show it as the calculator does, also the details of an entry that a
// drop went over, and what they hand on keeps its bytes.
TEST_F(IconView, ANameShowsAsTheCalculatorShowsItAndKeepsItsBytes) {
  const std::string path = w.file(ItemWindow::program("A\xCE" "\x99" "1", 2));
  HTREEITEM entry = w.tree->FindPath(path.c_str());
  ASSERT_TRUE(entry);
  EXPECT_EQ(w.tree->GetTreeCtrl().GetItemText(entry), QStringLiteral("Aθ−1"));
  w.tree->SetEntryText(path.c_str(), "\xCD\xCE");
  EXPECT_EQ(w.tree->GetTreeCtrl().GetItemText(entry), QStringLiteral("rθ"));
  w.tree->SetEntryText(path.c_str(), "A\xCE" "\x99" "1");

  CQXIconView* view = w.showFolder("\\Calculator\\Program");
  ASSERT_TRUE(view);
  COrvoListCtrl* list = view->GetListCtrl();
  for (UINT format : {22403u, 22402u, 22405u}) {
    w.frame->SendMessage(WM_COMMAND, format);
    ASSERT_EQ(list->GetItemCount(), 1) << format;
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("Aθ−1")) << format;
  }
  QTest::mouseClick(listViewport(view), Qt::LeftButton, {}, entryPoint(view, 0));
  TreeItemInfo info;
  info.mask = TreeItemInfo::kDescription;
  ASSERT_TRUE(view->GetSelectedInfo(&info));
  EXPECT_STREQ(info.description, "A\xCE" "\x99" "1");

  // A screen copy from another window dropped over another one keeps its
  // own name.
  const auto screen = [](const char* text) {
    auto* item = new CQXScreenItem;
    item->SetText(text);
    return item;
  };
  const std::string kept = w.file(screen("\xCD\xCE"), "\\Calculator\\Display\\Display_1");
  const std::string dropped = w.file(screen("A\x99\xCE"), "\\Calculator\\Display\\Display_2");
  const auto mime = w.fromAnotherProgram(dropped.c_str(), 4017);
  view = w.showFolder("\\Calculator\\Display");
  ASSERT_TRUE(view);
  list = view->GetListCtrl();
  ASSERT_EQ(list->GetStyle() & LVS_TYPEMASK, LVS_REPORT);
  ASSERT_EQ(list->GetItemCount(), 2);
  const int over = list->GetItemText(0, 0) == QStringLiteral("rθ") ? 0 : 1;
  ASSERT_EQ(list->GetItemText(over, 0), QStringLiteral("rθ"));
  OverwriteClicker clicker;
  clicker.buttons = {1};
  const QPoint target = listViewport(view)->mapTo(view, entryPoint(view, over));
  ASSERT_EQ(ItemWindow::dropOn(view, target, mime.get()), DROPEFFECT_MOVE);
  EXPECT_EQ(clicker.questions.size(), 1u);
  EXPECT_EQ(list->GetItemText(over, 0), QStringLiteral("A−θ"));
  QTest::mouseClick(listViewport(view), Qt::LeftButton, {}, entryPoint(view, over));
  ASSERT_TRUE(view->GetSelectedInfo(&info));
  EXPECT_STREQ(info.description, "A\x99\xCE");
}

namespace {

// Each entry as the list shows it, read cell by cell: name, details, image,
// and whether it is selected and focused.
std::vector<QString> shownEntries(COrvoListCtrl* list) {
  std::vector<QString> rows;
  for (int i = 0; i < list->GetItemCount(); ++i)
    rows.push_back(QStringLiteral("%1|%2|%3|%4")
                       .arg(list->GetItemText(i, 0), list->GetItemText(i, 1))
                       .arg(list->GetItemImage(i))
                       .arg(list->GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED)));
  return rows;
}

// What a refill of the view shows, with `selected` selected as the command
// that refilled would have left it.
std::vector<QString> refilledEntries(CQXIconView* view, int selected) {
  COrvoListCtrl* list = view->GetListCtrl();
  view->Refill();
  if (selected >= 0) list->SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return shownEntries(list);
}

// The details of the program named `name`, as its item tells them.
QString programDetails(ItemWindow& w, const QString& name) {
  std::vector<std::unique_ptr<CQXDocEntry>> entries;
  w.doc->LoadItemsAt("\\Calculator\\Program", &entries);
  for (const auto& entry : entries) {
    char shown[64] = "", text[256] = "";
    CQXDetailTextRecord detail;
    detail.mask = 1;
    detail.buffer = text;
    detail.size = sizeof text;
    if (!entry || !entry->GetItem()) continue;
    entry->GetItem()->GetDisplayName(shown, sizeof shown);
    if (name == QLatin1String(shown) && entry->GetItem()->GetDetailText(&detail)) return QString::fromLatin1(text);
  }
  return QStringLiteral("?");
}

}  // namespace

// A delete, a paste and a drag dropped nowhere on an entry in the middle of
// the folder leave the entries, each with its own details, and the selection
// as a refill of the view would show them.
TEST_F(IconView, DeletingPastingAndDraggingInTheMiddleLeaveWhatARefillShows) {
  for (int i = 0; i < 6; ++i) w.file(ItemWindow::program(std::string(1, char('A' + i)).c_str(), 10 * (i + 1)));
  CQXIconView* view = w.showFolder("\\Calculator\\Program");
  ASSERT_TRUE(view);
  w.frame->SendMessage(WM_COMMAND, 22405);
  COrvoListCtrl* list = view->GetListCtrl();
  ASSERT_EQ(list->GetItemCount(), 6);
  const auto click = [&](int index) {
    list->EnsureVisible(index, FALSE);
    QTest::mouseClick(listViewport(view), Qt::LeftButton, {}, entryPoint(view, index));
  };
  const auto expectAsRefilled = [&](int selected, const char* step) {
    const std::vector<QString> now = shownEntries(list);
    for (int i = 0; i < list->GetItemCount(); ++i)
      EXPECT_EQ(list->GetItemText(i, 1), programDetails(w, list->GetItemText(i, 0))) << step << " " << i;
    EXPECT_EQ(now, refilledEntries(view, selected)) << step;
  };

  click(1);
  TreeItemInfo info;
  info.mask = TreeItemInfo::kPath | TreeItemInfo::kDescription;
  ASSERT_TRUE(view->GetSelectedInfo(&info));
  ASSERT_STREQ(info.description, "B");
  ASSERT_TRUE(w.doc->CopyItemToClipboard(info.path, info.itemData));
  QTest::keyClick(list->GetItemView(), Qt::Key_Delete);
  QCoreApplication::processEvents();
  ASSERT_EQ(list->GetItemCount(), 5);
  expectAsRefilled(-1, "delete");

  // B comes back between A and C, then again over itself.
  OverwriteClicker clicker;
  clicker.buttons = {1};
  click(2);
  view->OnEditPaste();
  ASSERT_EQ(list->GetItemCount(), 6);
  EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("B"));
  expectAsRefilled(2, "paste");
  click(3);
  view->OnEditPaste();
  EXPECT_EQ(clicker.questions.size(), 1u);
  expectAsRefilled(3, "paste over");

  click(4);
  const std::vector<QString> before = shownEntries(list);
  const DoDragDropHandler old =
      SetDoDragDropHandler([](COleDataSource&, DROPEFFECT, QWidget*) { return DROPEFFECT_NONE; });
  const QPoint start = entryPoint(view, 4);
  QTest::mousePress(listViewport(view), Qt::LeftButton, {}, start);
  QTest::mouseMove(listViewport(view), start + QPoint(30, 0));
  QTest::mouseRelease(listViewport(view), Qt::LeftButton, {}, start + QPoint(30, 0));
  SetDoDragDropHandler(old);
  EXPECT_EQ(shownEntries(list), before);
  expectAsRefilled(4, "drag");
}

// An entry whose text the tree changed reads so once the view catches up,
// also when more changes came since than the tree keeps.
TEST_F(IconView, ATextChangedInTheTreeShowsWhenTheViewCatchesUp) {
  const std::string a = w.file(ItemWindow::program("A", 10));
  const std::string b = w.file(ItemWindow::program("B", 20));
  CQXIconView* view = w.showFolder("\\Calculator\\Program");
  ASSERT_TRUE(view);
  COrvoListCtrl* list = view->GetListCtrl();
  ASSERT_EQ(list->GetItemCount(), 2);
  w.tree->SetEntryText(b.c_str(), "\xCD\xCE");
  w.doc->UpdateAllViews(nullptr, 2);
  EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("rθ"));

  w.tree->SetEntryText(b.c_str(), "B2");
  for (size_t i = 0; i <= CQXTreeView::kKeptChanges; ++i) w.tree->SetEntryText(a.c_str(), i % 2 ? "A1" : "A2");
  w.doc->UpdateAllViews(nullptr, 2);
  EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("A2"));
  EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("B2"));
}

// The slot stays with its entry, whose details say it has no data any more.
TEST_F(IconView, ADefaultSlotDeletedInDetailsShowsNoDetails) {
  w.file(ItemWindow::matrix('A', 2), "\\Calculator\\Matrix\\MatA");
  CQXIconView* view = w.showFolder("\\Calculator\\Matrix");
  ASSERT_TRUE(view);
  w.frame->SendMessage(WM_COMMAND, 22405);
  COrvoListCtrl* list = view->GetListCtrl();
  ASSERT_FALSE(list->GetItemText(0, 1).isEmpty());
  QTest::mouseClick(listViewport(view), Qt::LeftButton, {}, entryPoint(view, 0));
  QTest::keyClick(list->GetItemView(), Qt::Key_Delete);
  QCoreApplication::processEvents();
  ASSERT_EQ(w.matrixRows("\\Calculator\\Matrix\\MatA"), 0);
  EXPECT_TRUE(list->GetItemText(0, 1).isEmpty());
  EXPECT_EQ(list->GetItemState(0, LVIS_SELECTED), UINT(LVIS_SELECTED));
}

// Entries made while icons show have their details when details come back.
TEST_F(IconView, DetailsShownAgainAfterAPasteAmongIconsAreEveryEntrys) {
  for (int i = 0; i < 3; ++i) w.file(ItemWindow::program(std::string(1, char('A' + i)).c_str(), 10 * (i + 1)));
  CQXIconView* view = w.showFolder("\\Calculator\\Program");
  ASSERT_TRUE(view);
  COrvoListCtrl* list = view->GetListCtrl();
  w.frame->SendMessage(WM_COMMAND, 22405);
  w.frame->SendMessage(WM_COMMAND, 22403);
  QTest::mouseClick(listViewport(view), Qt::LeftButton, {}, entryPoint(view, 0));
  TreeItemInfo info;
  info.mask = TreeItemInfo::kPath;
  ASSERT_TRUE(view->GetSelectedInfo(&info));
  ASSERT_TRUE(w.doc->CopyItemToClipboard(info.path, info.itemData));
  QTest::keyClick(list->GetItemView(), Qt::Key_Delete);
  QCoreApplication::processEvents();
  QTest::mouseClick(listViewport(view), Qt::LeftButton, {}, entryPoint(view, 0));
  view->OnEditPaste();
  w.frame->SendMessage(WM_COMMAND, 22405);
  ASSERT_EQ(list->GetItemCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->GetItemText(i, 1), programDetails(w, list->GetItemText(i, 0))) << i;
}

// An entry moved into another program while its folder is the tree's caret
// goes from the view, which is left as a refill leaves it: no entry
// selected, the first focused.
TEST_F(IconView, AnEntryMovedAwayLeavesNoneSelectedAndTheFirstFocused) {
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(w.file(ItemWindow::program(std::string(1, char('A' + i)).c_str(), 10)));
  CQXIconView* view = w.showFolder("\\Calculator\\Program");
  ASSERT_TRUE(view);
  COrvoListCtrl* list = view->GetListCtrl();
  ASSERT_EQ(list->GetItemCount(), 4);
  QTest::mouseClick(listViewport(view), Qt::LeftButton, {}, entryPoint(view, 2));
  ASSERT_EQ(list->GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), UINT(LVIS_SELECTED | LVIS_FOCUSED));
  ASSERT_TRUE(w.doc->RemoveMovedItem(paths[1].c_str()));
  ASSERT_EQ(w.frame->GetContentView(), view);
  ASSERT_EQ(list->GetItemCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(list->GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED), i == 0 ? UINT(LVIS_FOCUSED) : 0u) << i;
}
