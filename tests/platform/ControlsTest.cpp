// The tree control's notifications, the scrolling view, and commands that
// reach the views of a splitter with their tool-bar state.
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeWidget>
#include <map>
#include <vector>

#include "platform/CmdUI.h"
#include "platform/DC.h"
#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/ImageList.h"
#include "platform/ItemSizeCache.h"
#include "platform/ListCtrl.h"
#include "platform/ScrollView.h"
#include "platform/SplitterWnd.h"
#include "platform/ToolBar.h"
#include "platform/TreeCtrl.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A window that records its tree control's notifications.
class TreeParent : public CWnd {
 public:
  // One recorded notification: its code and action, the old and new items, the tree's caret at the
  // moment it was sent, and the item data, which is kept only for TVN_DELETEITEM and is 0
  // otherwise.
  struct Note {
    int code;
    UINT action;
    HTREEITEM from, to;
    HTREEITEM caretMeanwhile;  // the control's caret while it asked
    LPARAM data;
  };
  // Records every notification first, then answers it. Setting *result to TRUE refuses a
  // TVN_SELCHANGING or TVN_ITEMEXPANDING while the matching flag is set. When deleteOldCaret is
  // armed, the old item is deleted from inside TVN_SELCHANGING.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    // Every notification from the tree is read through the NMTREEVIEW layout. Only the header code
    // decides which of its fields mean anything.
    auto* nm = reinterpret_cast<NMTREEVIEW*>(lParam);
    // The sender is read back as the tree control, so its caret can be asked for while the
    // notification is still being handled.
    auto* tree = static_cast<CTreeCtrl*>(nm->hdr.hwndFrom);
    // GetSelectedItem is taken here, before any refusal or deletion below, so caretMeanwhile shows
    // where the caret stood when the control asked.
    notes.push_back({nm->hdr.code, nm->action, nm->itemOld.hItem, nm->itemNew.hItem, tree->GetSelectedItem(),
                     nm->hdr.code == TVN_DELETEITEM ? nm->itemOld.lParam : 0});
    // A refused change and a refused expansion are told apart only by the code; both use the same
    // *result = TRUE answer.
    if ((nm->hdr.code == TVN_SELCHANGING && refuseSelection) || (nm->hdr.code == TVN_ITEMEXPANDING && refuseExpand))
      *result = TRUE;
    // The flag is cleared before DeleteItem, so a selection change that the deletion itself causes
    // cannot delete a second item. A null old item, as on a first selection, is left alone.
    if (nm->hdr.code == TVN_SELCHANGING && deleteOldCaret && nm->itemOld.hItem) {
      deleteOldCaret = false;
      tree->DeleteItem(nm->itemOld.hItem);
    }
    // TRUE tells the sender the notification was handled, whatever was answered in *result.
    return TRUE;
  }
  std::vector<Note> notes;
  bool deleteOldCaret = false;  // as a page filing its edits under a new entry
  // While true, every TVN_SELCHANGING is refused.
  bool refuseSelection = false;
  // While true, every TVN_ITEMEXPANDING is refused, which covers collapses as well.
  bool refuseExpand = false;
};

// A tree control with buttons and root lines, created with id 7 inside a TreeParent that records
// its notifications.
class TreeCtrlTest : public ::testing::Test {
 protected:
  // The parent is shown and made the active window, and the tree widget gets focus, so synthesized
  // clicks and keys reach the control.
  void SetUp() override {
    parent.resize(200, 300);
    tree = new CTreeCtrl;
    ASSERT_TRUE(
        tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, QRect(0, 0, 200, 300), &parent, 7));
    parent.show();
    QApplication::setActiveWindow(&parent);
    tree->GetTreeWidget()->setFocus();
  }
  // Clicks the centre of the item's rect, taken with the third argument TRUE. The test fails if
  // the item has no rect, for example when it is scrolled out of view.
  void click(HTREEITEM item) {
    QRect r;
    ASSERT_TRUE(tree->GetItemRect(item, &r, TRUE));
    QTest::mouseClick(tree->GetTreeWidget()->viewport(), Qt::LeftButton, {}, r.center());
  }
  void key(Qt::Key k) { QTest::keyClick(tree->GetTreeWidget(), k); }

  TreeParent parent;
  CTreeCtrl* tree = nullptr;
};

}  // namespace

// Checks that a programmatic selection sends two notifications, that refused clicks and keys leave
// both the caret and the widget's selection on a, and that each notification names its cause.
TEST_F(TreeCtrlTest, ARefusedSelectionChangeKeepsTheCaretForClicksAndKeysAndTheCauseIsReported) {
  HTREEITEM a = tree->InsertItem("a"), b = tree->InsertItem("b"), c = tree->InsertItem("c");
  ASSERT_TRUE(tree->SelectItem(a));
  // One SelectItem gives TVN_SELCHANGING and then TVN_SELCHANGED, and the second reports
  // TVC_UNKNOWN as its cause.
  ASSERT_EQ(parent.notes.size(), 2u);
  EXPECT_EQ(parent.notes[1].code, TVN_SELCHANGED);
  EXPECT_EQ(parent.notes[1].action, TVC_UNKNOWN);

  parent.notes.clear();
  parent.refuseSelection = true;
  click(b);
  key(Qt::Key_Down);
  EXPECT_EQ(tree->GetSelectedItem(), a);
  // The Qt widget's own selection must stay on a too; a refusal that only restored the caret would
  // leave b highlighted.
  const QList<QTreeWidgetItem*> shown = tree->GetTreeWidget()->selectedItems();
  EXPECT_EQ(shown, QList<QTreeWidgetItem*>{a});
  // Exactly two notifications, one per attempt: a refused change sends no TVN_SELCHANGED.
  ASSERT_EQ(parent.notes.size(), 2u);
  EXPECT_EQ(parent.notes[0].code, TVN_SELCHANGING);
  EXPECT_EQ(parent.notes[0].action, TVC_BYMOUSE);
  EXPECT_EQ(parent.notes[0].to, b);
  EXPECT_EQ(parent.notes[1].action, TVC_BYKEYBOARD);
  // The refused click left the caret on a, so the key's request starts from a.
  EXPECT_EQ(parent.notes[1].caretMeanwhile, a);

  parent.notes.clear();
  parent.refuseSelection = false;
  click(b);
  key(Qt::Key_Down);
  EXPECT_EQ(tree->GetSelectedItem(), c);
  // Only the completed changes are kept, as (cause, new item) pairs, to check their order.
  std::vector<std::pair<UINT, HTREEITEM>> changed;
  for (const auto& n : parent.notes) {
    if (n.code == TVN_SELCHANGING) {
      // While TVN_SELCHANGING is pending, the caret must still be the item being left.
      EXPECT_EQ(n.caretMeanwhile, n.from);
    }
    if (n.code == TVN_SELCHANGED) changed.emplace_back(n.action, n.to);
  }
  EXPECT_EQ(changed, (std::vector<std::pair<UINT, HTREEITEM>>{{TVC_BYMOUSE, b}, {TVC_BYKEYBOARD, c}}));
  // The TVIS_SELECTED state bit follows the keyboard move as well as GetSelectedItem.
  EXPECT_EQ(tree->GetItemState(c, TVIS_SELECTED), UINT(TVIS_SELECTED));
}

// The handler deletes the old caret during TVN_SELCHANGING. The move must still finish on the
// target, and the final TVN_SELCHANGED must not name the deleted item.
TEST_F(TreeCtrlTest, ASelectionChangeWhoseOldCaretWentMeanwhileReportsALiveItem) {
  HTREEITEM a = tree->InsertItem("a"), b = tree->InsertItem("b"), c = tree->InsertItem("c"),
            d = tree->InsertItem("d");
  // Selects from, clears the notes, arms the deletion, and then moves to the target either by
  // SelectItem or by a click.
  auto moveDeletingTheCaret = [&](HTREEITEM from, HTREEITEM to, bool byClick) {
    ASSERT_TRUE(tree->SelectItem(from));
    parent.notes.clear();
    parent.deleteOldCaret = true;
    if (byClick) click(to);
    else EXPECT_TRUE(tree->SelectItem(to));
    EXPECT_EQ(tree->GetSelectedItem(), to);
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(parent.notes.back().code, TVN_SELCHANGED);
    EXPECT_EQ(parent.notes.back().to, to);
    // The reported old item may not be the deleted handle; the check allows any other value.
    EXPECT_NE(parent.notes.back().from, from);
  };
  // Programmatic case: a, above the target c, is deleted, so c's row moves up by one while the
  // change is in flight.
  moveDeletingTheCaret(a, c, false);
  // Click case: d is below b, so the click's target row does not move.
  moveDeletingTheCaret(d, b, true);  // the rows above the click stay
}

// Left on an expanded, selected item asks TVN_ITEMEXPANDING with TVE_COLLAPSE. Refused, the item
// stays expanded; the same key once allowed collapses it.
TEST_F(TreeCtrlTest, ARefusedCollapseKeepsTheItemOpen) {
  HTREEITEM root = tree->InsertItem("root");
  tree->InsertItem("child", root);
  tree->Expand(root, TVE_EXPAND);
  tree->SelectItem(root);
  parent.notes.clear();
  parent.refuseExpand = true;
  key(Qt::Key_Left);
  EXPECT_EQ(tree->GetItemState(root, TVIS_EXPANDED), UINT(TVIS_EXPANDED));
  ASSERT_FALSE(parent.notes.empty());
  EXPECT_EQ(parent.notes[0].code, TVN_ITEMEXPANDING);
  EXPECT_EQ(parent.notes[0].action, TVE_COLLAPSE);
  parent.refuseExpand = false;
  key(Qt::Key_Left);
  EXPECT_EQ(tree->GetItemState(root, TVIS_EXPANDED), 0u);
}

// Each item carries data 1 to 5, passed as the seventh InsertItem argument. The test counts every
// TVN_DELETEITEM by that data, across DeleteItem and DestroyWindow.
TEST_F(TreeCtrlTest, EveryRemovedItemIsReportedOnceWithItsData) {
  HTREEITEM root = tree->InsertItem(TVIF_TEXT | TVIF_PARAM, "root", 0, 0, 0, 0, 1, TVI_ROOT, TVI_LAST);
  HTREEITEM x = tree->InsertItem(TVIF_TEXT | TVIF_PARAM, "x", 0, 0, 0, 0, 2, root, TVI_LAST);
  tree->InsertItem(TVIF_TEXT | TVIF_PARAM, "x1", 0, 0, 0, 0, 3, x, TVI_LAST);
  HTREEITEM x2 = tree->InsertItem(TVIF_TEXT | TVIF_PARAM, "x2", 0, 0, 0, 0, 4, x, TVI_LAST);
  tree->InsertItem(TVIF_TEXT | TVIF_PARAM, "y", 0, 0, 0, 0, 5, root, TVI_LAST);
  // The caret is put inside the subtree that gets deleted, so the deletion must also move the
  // caret.
  tree->SelectItem(x2);
  parent.notes.clear();

  // Removes x together with its children x1 and x2 (data 2, 3 and 4), including the caret on x2.
  ASSERT_TRUE(tree->DeleteItem(x));
  // The caret went with the subtree: it is on a live item, reported as such.
  HTREEITEM caret = tree->GetSelectedItem();
  ASSERT_NE(caret, nullptr);
  // The caret may go to the parent or to the next sibling; only being a live item is required.
  EXPECT_TRUE(tree->GetItemText(caret) == "root" || tree->GetItemText(caret) == "y");
  EXPECT_EQ(parent.notes.back().code, TVN_SELCHANGED);
  EXPECT_EQ(parent.notes.back().to, caret);

  tree->DestroyWindow();  // the rest goes while the parent listens
  // Maps each data value to its deletion count. A missing or repeated report shows as a count
  // other than 1.
  std::map<LPARAM, int> deleted;
  for (const auto& n : parent.notes)
    if (n.code == TVN_DELETEITEM) ++deleted[n.data];
  EXPECT_EQ(deleted, (std::map<LPARAM, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
}

// Walks over siblings keep each item's row between steps: rows moved by
// inserts and deletes before an item must not lead a step astray.
TEST_F(TreeCtrlTest, SiblingStepsAndInsertsAfterAnItemFollowRowsMovedByInsertsAndDeletes) {
  // Builds root with children a to e and keeps their handles, so steps can later start from items
  // whose rows have moved.
  HTREEITEM root = tree->InsertItem("root");
  std::vector<HTREEITEM> items;
  for (const char* text : {"a", "b", "c", "d", "e"}) items.push_back(tree->InsertItem(text, root));
  // Walks forward from the first child, or first runs to the last child and then walks back. It
  // checks each item's parent on the way and returns the texts joined by spaces.
  auto texts = [&](bool backwards) {
    QStringList out;
    HTREEITEM at = tree->GetChildItem(root);
    if (backwards)
      while (HTREEITEM next = tree->GetNextSiblingItem(at)) at = next;
    for (; at; at = backwards ? tree->GetPrevSiblingItem(at) : tree->GetNextSiblingItem(at)) {
      out << tree->GetItemText(at);
      EXPECT_EQ(tree->GetParentItem(at), root);
    }
    return out.join(' ');
  };
  EXPECT_EQ(texts(false), "a b c d e");
  EXPECT_EQ(texts(true), "e d c b a");

  // Rows move under items whose rows were kept by the walks.
  tree->InsertItem("0", root, TVI_FIRST);
  // The third argument is the item to insert after: "c2" goes straight after c, items[2].
  tree->InsertItem("c2", root, items[2]);
  // items[3] is d. After "0" at the front and "c2" before it, its neighbours are still found: e
  // after it and c2 before it.
  EXPECT_EQ(tree->GetItemText(tree->GetNextSiblingItem(items[3])), "e");
  EXPECT_EQ(tree->GetItemText(tree->GetPrevSiblingItem(items[3])), "c2");
  tree->DeleteItem(items[1]);
  // With b deleted, c's previous sibling is a, even though c's row moved up.
  EXPECT_EQ(tree->GetItemText(tree->GetPrevSiblingItem(items[2])), "a");
  tree->InsertItem("d2", root, items[3]);
  // Expected order: "0" first, b gone, and c2 and d2 each right after the item they were inserted
  // after.
  EXPECT_EQ(texts(false), "0 a c c2 d d2 e");
  EXPECT_EQ(texts(true), "e d2 d c2 c a 0");
  // e, items[4], is the last child, so it has no next sibling.
  EXPECT_EQ(tree->GetNextSiblingItem(items[4]), nullptr);
  // root is the only top-level item, so it has no siblings either way.
  EXPECT_EQ(tree->GetNextSiblingItem(root), nullptr);
  EXPECT_EQ(tree->GetPrevSiblingItem(root), nullptr);

  // The caret on a deleted item goes to the one after it, else before it.
  tree->SelectItem(items[3]);
  // d has a following sibling, d2, so the caret goes there.
  tree->DeleteItem(items[3]);
  EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), "d2");
  tree->SelectItem(items[4]);
  // e is last, so the caret goes to the item before it, which is d2 again.
  tree->DeleteItem(items[4]);
  EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), "d2");
}

// The parent refuses or allows TVN_BEGINLABELEDIT through *result. On TVN_ENDLABELEDIT it records
// the text, or "<cancel>" when pszText is null, and accepts with TRUE.
TEST_F(TreeCtrlTest, ALabelEditIsAskedForAndItsEndSaysTheTextOrACancel) {
  struct Editor : CWnd {
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
      auto* info = reinterpret_cast<NMTVDISPINFO*>(lParam);
      if (info->hdr.code == TVN_BEGINLABELEDIT) *result = refuse;
      if (info->hdr.code == TVN_ENDLABELEDIT) {
        // A null pszText marks a cancelled edit. Otherwise it points at the edited text, which is
        // copied here.
        ends.push_back(info->item.pszText ? *info->item.pszText : QString("<cancel>"));
        *result = TRUE;
      }
      return TRUE;
    }
    BOOL refuse = FALSE;
    std::vector<QString> ends;
  } editor;
  editor.resize(200, 200);
  auto* labels = new CTreeCtrl;
  ASSERT_TRUE(labels->Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, QRect(0, 0, 200, 200), &editor, 3));
  editor.show();
  QApplication::setActiveWindow(&editor);
  HTREEITEM item = labels->InsertItem("old");

  editor.refuse = TRUE;
  // A refused begin gives no editor at all, and the item stays as it was.
  EXPECT_EQ(labels->EditLabel(item), nullptr);
  editor.refuse = FALSE;
  QLineEdit* edit = labels->EditLabel(item);
  ASSERT_NE(edit, nullptr);
  edit->setText("new");
  QTest::keyClick(edit, Qt::Key_Return);
  QCoreApplication::processEvents();  // the item view commits after the key
  EXPECT_EQ(labels->GetItemText(item), "new");
  edit = labels->EditLabel(item);
  ASSERT_NE(edit, nullptr);
  edit->setText("dropped");
  QTest::keyClick(edit, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(labels->GetItemText(item), "new");
  // One end per edit that actually started: the refused attempt added nothing.
  EXPECT_EQ(editor.ends, (std::vector<QString>{"new", "<cancel>"}));
}

// Items carry data 10, 11 and 12 through the last InsertItem argument. The owner records deletions
// by data and double-clicks by row, where -1 means no item was hit.
TEST(ListCtrl, ItemsReportTheirDeletionAndDoubleClicks) {
  struct Owner : CWnd {
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
      if (nm->hdr.code == LVN_DELETEITEM) deleted.push_back(nm->lParam);
      // NM_DBLCLK comes in the NMITEMACTIVATE layout, so iItem is read through that type.
      if (nm->hdr.code == NM_DBLCLK) clicked.push_back(reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem);
      return TRUE;
    }
    std::vector<LPARAM> deleted;
    std::vector<int> clicked;
  } owner;
  owner.resize(300, 200);
  auto* list = new CListCtrl;
  ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, QRect(0, 0, 300, 200), &owner, 2));
  list->InsertColumn(0, "Nom", LVCFMT_LEFT, 100);
  for (int i = 0; i < 3; ++i) list->InsertItem(LVIF_TEXT | LVIF_PARAM, i, QString("entry %1").arg(i), 0, 0, -1, 10 + i);
  owner.show();
  QRect second;
  // The rect from LVIR_LABEL and HitTest must agree on the row, so the double-click below lands on
  // row 1.
  ASSERT_TRUE(list->GetItemRect(1, &second, LVIR_LABEL));
  EXPECT_EQ(list->HitTest(second.center()), 1);
  QTest::mouseDClick(list->GetItemView()->viewport(), Qt::LeftButton, {}, second.center());
  // (5, 190) lies below the three rows, so the double-click is reported with item -1.
  QTest::mouseDClick(list->GetItemView()->viewport(), Qt::LeftButton, {}, QPoint(5, 190));
  EXPECT_EQ(owner.clicked, (std::vector<int>{1, -1}));
  list->DeleteItem(1);
  owner.DestroyWindow();
  // 11 comes from the explicit DeleteItem. 10 and 12 follow in row order when the owner's
  // destruction takes the list.
  EXPECT_EQ(owner.deleted, (std::vector<LPARAM>{11, 10, 12}));
}

// A list with a second column shown as icons: a click selects only the
// item's cell, and the selected and focused items still follow every click
// and key, there and in the report view.
TEST(ListCtrl, TheSelectedItemFollowsClicksAndKeysInEitherView) {
  // Single-selection icon list with two columns and 12 items. Selection is checked through
  // GetNextItem after clicks, keys and a switch to report view.
  CWnd owner;
  owner.resize(300, 200);
  auto* list = new CListCtrl;
  ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_SINGLESEL, QRect(0, 0, 300, 200), &owner, 2));
  list->InsertColumn(0, "Nom", LVCFMT_LEFT, 100);
  list->InsertColumn(1, "Détails", LVCFMT_LEFT, 100);
  for (int i = 0; i < 12; ++i) list->InsertItem(i, QString("e%1").arg(i));
  owner.show();
  QApplication::setActiveWindow(&owner);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  const auto click = [&](int item) {
    QRect r;
    ASSERT_TRUE(list->GetItemRect(item, &r, LVIR_BOUNDS));
    QTest::mouseClick(list->GetItemView()->viewport(), Qt::LeftButton, {}, r.center());
  };
  // Searching from -1 returns the first selected row, or -1 when none is selected.
  const auto selected = [&] { return list->GetNextItem(-1, LVNI_SELECTED); };
  EXPECT_EQ(selected(), -1);
  click(3);
  EXPECT_EQ(selected(), 3);
  // A search starts after the given row: from 2 it finds 3, and from 3 it finds nothing, since
  // only one row can be selected.
  EXPECT_EQ(list->GetNextItem(2, LVNI_SELECTED), 3);
  EXPECT_EQ(list->GetNextItem(3, LVNI_SELECTED), -1);
  // Combined flags need both states: row 3 is focused as well as selected.
  EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED), 3);
  QTest::keyClick(list->GetItemView(), Qt::Key_Right);
  EXPECT_EQ(selected(), 4);
  // The selection survives the switch to report view, where Down moves from 4 to 5.
  list->ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  QTest::keyClick(list->GetItemView(), Qt::Key_Down);
  EXPECT_EQ(selected(), 5);
  click(1);
  EXPECT_EQ(selected(), 1);
  // Row -1 applies the state change to every row. Clearing selection leaves the focus on row 1.
  list->SetItemState(-1, 0, LVIS_SELECTED);
  EXPECT_EQ(selected(), -1);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 1);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED), -1);
  // LVNI_ALL from -1 gives the first row, 0, whatever its state.
  EXPECT_EQ(list->GetNextItem(-1, LVNI_ALL), 0);
}

// Icons are laid out by their measured sizes, which follow a new text, a
// new image and the other icon format.
TEST(ListCtrl, AnItemIsMeasuredAgainWhenItsTextOrFormatChanges) {
  // Small-icon list of three identical labels. It checks that a format change and a text change
  // remeasure items instead of reusing old sizes.
  CWnd owner;
  owner.resize(400, 300);
  auto* list = new CListCtrl;
  ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_SMALLICON, QRect(0, 0, 400, 300), &owner, 2));
  // A label that large icons wrap under the icon.
  const QString label = "mm mm mm mm mm mm mm mm";
  for (int i = 0; i < 3; ++i) list->InsertItem(i, label);
  owner.show();
  const auto size = [&](int item) {
    QRect r;
    EXPECT_TRUE(list->GetItemRect(item, &r, LVIR_BOUNDS));
    return r.size();
  };
  const QSize small = size(1);
  list->ModifyStyle(LVS_TYPEMASK, LVS_ICON);
  // Item 3 is measured first in the new format. Item 1 only matches it if it was measured again
  // after the style change.
  list->InsertItem(3, label);  // measured afresh
  EXPECT_EQ(size(1), size(3));
  EXPECT_NE(size(1), small);
  const int narrow = size(1).width();
  // Only item 1's text changes, so only item 1 may narrow; item 0 keeps the width of the wrapped
  // label.
  list->SetItemText(1, 0, "m");
  EXPECT_LT(size(1).width(), narrow);
  EXPECT_EQ(size(0).width(), narrow);
  owner.DestroyWindow();
}

// Labels measured before give a new view the sizes the style itself gives
// them, in every format, icon size and font: never those of another way.
TEST(ListCtrl, ALabelMeasuredBeforeKeepsTheSizeOfItsOwnFormatAndFont) {
  // Labels cover an empty one, single letters, a label that wraps, accented capitals, a very wide
  // word, and leading and trailing spaces.
  const QStringList labels = {"", "A", "sized PROG7", "mm mm mm mm mm mm mm mm", "ÉTÉ Été",
                              "Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww", "a b", " lead", "trail "};
  // A 32-pixel list for LVSIL_NORMAL and a 16-pixel one for LVSIL_SMALL, each holding the same red
  // picture.
  CImageList large, small;
  ASSERT_TRUE(large.Create(32, 32, 0, 1, 1));
  ASSERT_TRUE(small.Create(16, 16, 0, 1, 1));
  QPixmap picture(32, 32);
  picture.fill(Qt::red);
  large.Add(QIcon(picture));
  small.Add(QIcon(picture));
  struct Way {
    DWORD format;
    int pointSize;
    bool images;
  };
  // Six ways, each differing from the one before it in format, point size or image use.
  const std::vector<Way> ways = {{LVS_ICON, 9, true},  {LVS_ICON, 14, true},      {LVS_ICON, 9, false},
                                 {LVS_SMALLICON, 9, true}, {LVS_SMALLICON, 14, true}, {LVS_LIST, 11, true}};
  // Builds a fresh list in its own owner, applies the way's images and font size, inserts every
  // label, reads each row's size hint, and destroys the owner.
  const auto measure = [&](const Way& way) {
    CWnd owner;
    owner.resize(400, 300);
    auto* list = new CListCtrl;
    EXPECT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | way.format, QRect(0, 0, 400, 300), &owner, 2));
    if (way.images) {
      list->SetImageList(&large, LVSIL_NORMAL);
      list->SetImageList(&small, LVSIL_SMALL);
    }
    QFont font = list->GetIconView()->font();
    font.setPointSize(way.pointSize);
    list->GetIconView()->setFont(font);
    std::vector<QSize> sizes;
    // Image -1 is passed when the way has no image lists.
    for (int i = 0; i < labels.size(); ++i) list->InsertItem(i, labels[i], way.images ? 0 : -1);
    for (int i = 0; i < labels.size(); ++i)
      sizes.push_back(list->GetIconView()->sizeHintForIndex(list->GetModel()->index(i, 0)));
    owner.DestroyWindow();
    return sizes;
  };
  std::vector<std::vector<QSize>> own;
  for (const Way& way : ways) {
    // The cache is emptied before each reference run, so own[k] holds sizes measured for that way
    // alone.
    tallix::ItemSizeCache::Clear();
    own.push_back(measure(way));
  }
  // Neighbouring ways must give different sizes; otherwise a size taken from the wrong way could
  // pass the checks below.
  for (size_t k = 1; k < ways.size(); ++k) ASSERT_NE(own[k], own[k - 1]) << k;
  // Every way once more, in another order, all kept together now.
  for (size_t k = ways.size(); k-- > 0;) EXPECT_EQ(measure(ways[k]), own[k]) << k;
  // Forward again, with sizes from all six ways already cached, in case a hit depends on which way
  // was measured last.
  for (size_t k = 0; k < ways.size(); ++k) EXPECT_EQ(measure(ways[k]), own[k]) << k;
}

// A callback text is asked of the parent for the rows drawn or read, once,
// and kept until the cell is set again.
TEST(ListCtrl, ACallbackTextIsAskedForWhenItShowsAndKept) {
  // Answers LVN_GETDISPINFO with "detail " followed by the row's data, and counts the requests per
  // row number at the time of asking.
  struct Owner : CWnd {
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
      auto* nm = reinterpret_cast<NMLVDISPINFO*>(lParam);
      if (nm->hdr.code != LVN_GETDISPINFO) return TRUE;
      ++asked[nm->iItem];
      nm->text = QString("detail %1").arg(nm->lParam);
      return TRUE;
    }
    std::map<int, int> asked;
  } owner;
  owner.resize(300, 200);
  auto* list = new CListCtrl;
  ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, QRect(0, 0, 300, 200), &owner, 2));
  list->InsertColumn(0, "Nom", LVCFMT_LEFT, 100);
  list->InsertColumn(1, "Détails", LVCFMT_LEFT, 150);
  // 200 rows with data 1000 to 1199, each with column 1 set to ask its text through the callback.
  for (int i = 0; i < 200; ++i) {
    list->InsertItem(LVIF_TEXT | LVIF_PARAM, i, QString("e%1").arg(i), 0, 0, -1, 1000 + i);
    list->SetItemTextCallback(i, 1);
  }
  owner.show();
  // Repainting draws the visible rows, which is what triggers the first requests.
  list->GetItemView()->viewport()->repaint();
  ASSERT_EQ(owner.asked.count(0), 1u);
  // Only rows that can be seen are asked: fewer than 50, and never row 150.
  EXPECT_LT(owner.asked.size(), 50u);
  EXPECT_EQ(owner.asked.count(150), 0u);

  list->DeleteItem(0);  // the rows below move up with their own texts
  // Row 149 now holds the former row 150, with data 1150. It is asked once, and the second read
  // uses the kept text.
  EXPECT_EQ(list->GetItemText(149, 1), "detail 1150");
  EXPECT_EQ(list->GetItemText(149, 1), "detail 1150");
  EXPECT_EQ(owner.asked[149], 1);
  list->SetItemText(149, 1, "own");
  // Set texts, including an empty one, replace the callback, so row 148 is never asked.
  list->SetItemText(148, 1, "");
  EXPECT_EQ(list->GetItemText(149, 1), "own");
  EXPECT_EQ(list->GetItemText(148, 1), "");
  EXPECT_EQ(owner.asked.count(148), 0u);
  // Setting the callback again drops the kept text, and the next read asks again, bringing row
  // 149's count to 2.
  list->SetItemTextCallback(149, 1);
  EXPECT_EQ(list->GetItemText(149, 1), "detail 1150");
  EXPECT_EQ(owner.asked[149], 2);
  owner.DestroyWindow();
}

namespace {

// A scrolling view that records its scroll codes and draws a mark.
class MarkView : public CScrollView {
 public:
  // Records each code and then passes it to CScrollView, which does the actual scrolling.
  void OnVScroll(UINT code, UINT pos, QScrollBar* bar) override {
    codes.push_back(code);
    CScrollView::OnVScroll(code, pos, bar);
  }
  // The red 10-by-10 mark starts at document y 905, below the first screen.
  void OnDraw(CDC* dc) override { dc->GetPainter()->fillRect(QRect(0, 905, 10, 10), Qt::red); }
  std::vector<UINT> codes;
};

}  // namespace

// A 100-by-100 view over a 50-by-1000 document. Each bar action must reach OnVScroll as its code
// and move by the view's line or page size.
TEST(ScrollView, BarActionsArriveAsScrollCodesAndMoveByLineAndPage) {
  MarkView view;
  view.resize(100, 100);
  view.SetScrollSizes(MM_TEXT, QSize(50, 1000));
  int mode = 0;
  QSize total, page, line;
  view.GetDeviceScrollSizes(mode, total, page, line);
  // The expected sizes are a tenth of the total for a page and a tenth of a page for a line: 1000
  // gives 100 and 10, and 50 gives 5 and 0.
  EXPECT_EQ(page, QSize(5, 100));
  EXPECT_EQ(line, QSize(0, 10));
  // The 50-pixel width fits in the 100-pixel view, so only the vertical bar is needed.
  EXPECT_TRUE(view.HasScrollBar(SB_VERT));
  EXPECT_FALSE(view.HasScrollBar(SB_HORZ));

  QScrollBar* bar = view.GetScrollBarCtrl(SB_VERT);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 10));
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 110));
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 900));  // the total less the client height
  EXPECT_EQ(view.codes, (std::vector<UINT>{SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM}));

  // OnDraw draws in document coordinates: the mark at 905 shows at 5.
  QRect client;
  view.GetClientRect(&client);
  const QImage shot = view.grab(client).toImage();
  // At position 900 the mark covers client rows 5 to 14, so pixel (5, 7) is red.
  EXPECT_EQ(shot.pixelColor(5, 7), QColor(Qt::red));
  EXPECT_FALSE(view.OnScrollBy(QSize(0, 50)));  // at the end already
}

namespace {

// g_toolFlag feeds PaneView's update handler; g_calls records which command handler ran, by view
// name or "doc".
int g_toolFlag = 1;
std::vector<std::string> g_calls;

// A document that handles command 22201 itself, so the test can see a command pass from the view
// to the document.
class PaneDoc : public CDocument {
 public:
  DECLARE_MESSAGE_MAP()
  void OnDocCommand() { g_calls.push_back("doc"); }
};
// The map chains to CDocument's map, so commands the document does not handle go on to its base.
const CMessageMap& PaneDoc::messageMap() {
  static const CMessageMap map = MessageMapOf<PaneDoc>(CDocument::messageMap()).command(22201, &PaneDoc::OnDocCommand);
  return map;
}

}  // namespace

// Q_OBJECT and the invokable default constructor make the view creatable through Qt's meta-object
// system. The moc output is included at the end of the file.
class PaneView : public CView {
  Q_OBJECT

 public:
  Q_INVOKABLE PaneView() = default;
  DECLARE_MESSAGE_MAP()
  void OnViewCommand() { g_calls.push_back(objectName().toStdString()); }
  void OnUpdateViewCommand(CCmdUI* ui) { ui->Enable(g_toolFlag); }
};
// 22200 gets both a command handler and an update handler; 22201 and 22206 have none here.
const CMessageMap& PaneView::messageMap() {
  static const CMessageMap map = MessageMapOf<PaneView>(CView::messageMap())
                                     .command(22200, &PaneView::OnViewCommand)
                                     .updateUI(22200, &PaneView::OnUpdateViewCommand);
  return map;
}

// Builds a frame with a two-pane splitter over one document and a tool bar. It checks who takes
// each command, how the buttons follow update handlers, and how panes are replaced.
TEST(PaneCommands, TheActivePaneItsDocumentOrNobodyTakesACommandAndTheToolButtonFollows) {
  tallix::test::TestEnvironment env(tallix::test::TestEnvironment::WithLanguageLibrary);
  g_calls.clear();
  PaneDoc doc;
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->LoadFrame(128));
  auto* splitter = new CSplitterWnd;
  ASSERT_TRUE(splitter->CreateStatic(frame, 1, 2));
  CCreateContext context{RUNTIME_CLASS(PaneView), &doc};
  ASSERT_TRUE(splitter->CreateView(0, 0, RUNTIME_CLASS(PaneView), QSize(120, 100), &context));
  ASSERT_TRUE(splitter->CreateView(0, 1, RUNTIME_CLASS(PaneView), QSize(0, 0), &context));
  splitter->GetPane(0, 0)->setObjectName("left");
  splitter->GetPane(0, 1)->setObjectName("right");
  auto* bar = new CToolBar;
  ASSERT_TRUE(bar->Create(frame));
  ASSERT_TRUE(bar->LoadToolBar(128));
  frame->RecalcLayout();
  frame->resize(500, 300);
  frame->show();
  QApplication::setActiveWindow(frame);
  splitter->RecalcLayout();
  splitter->SetActivePane(0, 0);

  int row = -1, col = -1;
  EXPECT_EQ(splitter->GetActivePane(&row, &col), splitter->GetPane(0, 0));
  // 22200 goes to the active view, "left"; 22201 falls through to the document; 22206 has no
  // handler anywhere, so it returns FALSE.
  EXPECT_TRUE(frame->OnCmdMsg(22200, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(frame->OnCmdMsg(22201, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(frame->OnCmdMsg(22206, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"left", "doc"}));

  // A click makes the other pane the active one.
  QWidget* right = splitter->GetPane(0, 1);
  // A click on the right pane makes it the frame's active view, and the command then goes there.
  QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(frame->GetActiveView(), right);
  frame->OnCmdMsg(22200, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(g_calls.back(), "right");

  QAction* viewButton = bar->GetButton(bar->CommandToIndex(22200));
  QAction* nobodys = bar->GetButton(bar->CommandToIndex(22206));
  // The idle update enables 22200 through the active view's handler. 22206 has no update handler,
  // so its button is disabled.
  frame->OnIdleUpdateCmdUI();
  EXPECT_TRUE(viewButton->isEnabled());
  EXPECT_FALSE(nobodys->isEnabled());
  g_toolFlag = 0;
  frame->OnIdleUpdateCmdUI();
  EXPECT_FALSE(viewButton->isEnabled());
  // The flag is global, so it is restored for any test that runs later.
  g_toolFlag = 1;

  // The active pane replaced by another view.
  splitter->DeleteView(0, 1);
  EXPECT_EQ(frame->GetActiveView(), nullptr);
  EXPECT_EQ(splitter->GetPane(0, 1), nullptr);
  // A view created in the emptied cell must be shown by itself, without a new layout call.
  ASSERT_TRUE(splitter->CreateView(0, 1, RUNTIME_CLASS(PaneView), QSize(0, 0), &context));
  EXPECT_TRUE(splitter->GetPane(0, 1)->isVisible());

  frame->DestroyWindow();
  // Deletions posted with deleteLater are run now, so the views destroyed with the frame are gone
  // before the document's list is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  POSITION pos = doc.GetFirstViewPosition();
  EXPECT_EQ(pos, nullptr);  // the panes left the document with the frame
}

#include "ControlsTest.moc"
