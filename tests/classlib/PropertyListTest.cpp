// The property list: rows and keys, editing and the modified flag, choices,
// the end of editing, its colours and scrolling, and printing.
#include "classlib/OrvoPropertyList.h"
#include "platform/SysColor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Converts a system colour index to the QRgb form that grabbed widget images hold, so pixel checks
// compare like with like.
QRgb sysRgb(int index) { return ColorRefToQRgb(GetSysColor(index)); }

// Builds a row by value; every field other than kind, label and value keeps the default of
// COrvoPropertyItem.
COrvoPropertyItem row(int kind, const QString& label, const QString& value) {
  COrvoPropertyItem item;
  item.kind = kind;
  item.label = label;
  item.value = value;
  return item;
}

// Each test gets a 400x260 window with the list at its top (300x180) and a separate line edit at y
// 200, so focus can be moved away from the list and back. The window is made active and waited on
// because focus, and the highlighting that depends on it, need an active window.
class PropertyList : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 260);
    list = new COrvoPropertyListCtrl;
    // If Create fails, the ASSERT ends SetUp and gtest skips the test body.
    ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, QRect(0, 0, 300, 180), &window, 1));
    other = new QLineEdit(&window);
    other->setGeometry(0, 200, 100, 24);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void TearDown() override {
    // Destroying the window and then flushing DeferredDelete events runs pending deletions, so the
    // list and its editors are gone before the next test builds its fixture.
    window.DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Adds n edit-field rows, with label "Name i" and value "vi" for row i.
  void addRows(int n) {
    for (int i = 0; i < n; ++i)
      list->AddItem(row(COrvoPropertyItem::EditField, QString("Name %1").arg(i), QString("v%1").arg(i)));
  }
  QWidget* editorAt(int r) {
    // The editors are the list's children after its scroll bar, in row order.
    QList<QWidget*> editors;
    // The scroll bar is neither a line edit nor a combo box, so only editors are collected. Index
    // r matches row r only while the editors are created in row order.
    for (QObject* child : list->children())
      if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child)) editors.append(static_cast<QWidget*>(child));
    // A row past the last editor gives null, so callers ASSERT on the result before using it.
    return r < editors.size() ? editors[r] : nullptr;
  }
  QString valueOf(int r) {
    COrvoPropertyItem item;
    // The result of GetItem is not checked; for a row that does not exist, this returns the
    // default item's value.
    list->GetItem(r, &item);
    return item.value;
  }
  // Checks that the current row's editor is shown, has focus and covers that row's value cell, one
  // pixel taller than the value rect. The row is turned into an on-screen slot by subtracting the
  // first visible row: row 29 with first visible row 20 uses slot 9.
  void expectEditorOverCurrentRow() {
    const int r = list->GetCurrentRow();
    QWidget* editor = editorAt(r);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry(), list->ValueRect(r - list->GetFirstVisibleRow()).adjusted(0, 0, 0, 1)) << r;
    EXPECT_TRUE(editor->hasFocus());
  }

  CWnd window;
  COrvoPropertyListCtrl* list = nullptr;
  QLineEdit* other = nullptr;
};

// With no rows, the navigation keys, Tab and a click change nothing, and SelectItem(0) fails. The
// whole area left of the scroll bar, sampled every 7 pixels, keeps the window colour. The scroll
// bar is disabled because there is nothing to scroll.
TEST_F(PropertyList, WithoutRowsItPaintsOnlyTheBackgroundAndIgnoresKeysAndClicks) {
  list->SetFocus();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_End);
  QTest::keyClick(list, Qt::Key_Tab);
  QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(150, 30));
  EXPECT_FALSE(list->SelectItem(0));
  const QImage image = list->grab().toImage();
  // barLeft keeps the scroll bar's own column out of the sampling.
  const int barLeft = list->width() - list->GetScrollBarCtrl(SB_VERT)->width();
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < barLeft; x += 7) ASSERT_EQ(image.pixel(x, y), sysRgb(COLOR_WINDOW)) << x << "," << y;
  EXPECT_FALSE(list->GetScrollBarCtrl(SB_VERT)->isEnabled());
}

TEST_F(PropertyList, KeysMoveTheCurrentRowWithItsEditorButNotPastTheEnds) {
  addRows(30);
  // Focusing the other widget first makes the list's SetFocus a real focus change, which hands
  // focus to row 0's editor.
  other->setFocus();
  list->SetFocus();
  ASSERT_TRUE(editorAt(0)->hasFocus());
  // Neither Shift+Tab nor Up moves before the first row. Up is passed by the edit field to the
  // list.
  QTest::keyClick(editorAt(0), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(list->GetCurrentRow(), 0);
  QTest::keyClick(editorAt(0), Qt::Key_Up);  // the edit field leaves it to the list
  EXPECT_EQ(list->GetCurrentRow(), 0);

  // Tab from the focused editor moves to row 1 and hides row 0's editor; only the current row's
  // editor stays shown.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(list->GetCurrentRow(), 1);
  expectEditorOverCurrentRow();
  EXPECT_FALSE(editorAt(0)->isVisible());

  // PageDown from row 1 lands on row 11, a step of ten rows.
  QTest::keyClick(editorAt(1), Qt::Key_PageDown);
  EXPECT_EQ(list->GetCurrentRow(), 11);
  expectEditorOverCurrentRow();
  // End goes to row 29 and scrolls so that the first visible row is 20, which leaves ten rows on
  // screen with the last row at the bottom.
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(list->GetCurrentRow(), 29);
  EXPECT_EQ(list->GetFirstVisibleRow(), 20);
  expectEditorOverCurrentRow();
  // Tab on the last row leaves the current row where it is.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(list->GetCurrentRow(), 29);
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(list->GetCurrentRow(), 0);
  EXPECT_EQ(list->GetFirstVisibleRow(), 0);
  expectEditorOverCurrentRow();
}

TEST_F(PropertyList, OnlyTheUsersTypingAndChoicesSetTheModifiedFlag) {
  list->AddItem(row(COrvoPropertyItem::EditField, "Nom", "abc"));
  const int combo = list->AddItem(row(COrvoPropertyItem::DropDownList, "Mode", ""));
  // Index -1 appends the choice and returns its new index. Row 0 is an edit field, so inserting a
  // choice there gives -1.
  EXPECT_EQ(list->InsertChoice(combo, "Un", -1, 10), 0);
  EXPECT_EQ(list->InsertChoice(combo, "Deux", -1, 20), 1);
  EXPECT_EQ(list->InsertChoice(0, "x", -1, 1), -1);  // not a drop-down row
  EXPECT_FALSE(list->IsModified());

  EXPECT_TRUE(list->SetItemValue(0, "xyz"));
  EXPECT_TRUE(list->SetChoiceIndex(combo, 1));
  // Only rows 0 and 1 exist, so setting row 5 fails.
  EXPECT_FALSE(list->SetItemValue(5, "bad"));
  // Values and choices set through these calls leave the modified flag clear.
  EXPECT_FALSE(list->IsModified());
  EXPECT_EQ(valueOf(0), "xyz");
  // After SetChoiceIndex, the row's value is the text of the chosen choice.
  EXPECT_EQ(valueOf(combo), "Deux");

  other->setFocus();
  list->SetFocus();
  QTest::keyClicks(editorAt(0), "Q");
  EXPECT_TRUE(list->IsModified());
  // The flag is cleared again so the next check proves that the arrow key alone sets it.
  list->SetModified(FALSE);
  list->SelectItem(combo);
  ASSERT_TRUE(editorAt(combo)->hasFocus());
  // Up moves the combo from choice 1 to choice 0. That sets the value to "Un" and the data to 10,
  // both given when the choice was inserted.
  QTest::keyClick(editorAt(combo), Qt::Key_Up);
  EXPECT_TRUE(list->IsModified());
  COrvoPropertyItem item;
  ASSERT_TRUE(list->GetItem(combo, &item));
  EXPECT_EQ(item.value, "Un");
  EXPECT_EQ(item.data, 10u);
}

// A value longer than its row's limit, given with the row or later, shows
// whole; typing never lengthens it, and once shortened it takes typing up to
// the limit only.
TEST_F(PropertyList, AValueBeyondItsRowsLimitShowsWholeAndIsNeverLengthened) {
  COrvoPropertyItem limited = row(COrvoPropertyItem::EditField, "Nom", "ABCDEFGH");
  // The limit of 5 is shorter than the 8-character value given with the row.
  limited.textLimit = 5;
  list->AddItem(limited);
  EXPECT_EQ(valueOf(0), "ABCDEFGH");
  other->setFocus();
  list->SetFocus();
  QWidget* edit = editorAt(0);
  ASSERT_TRUE(edit->hasFocus());
  QTest::keyClick(edit, Qt::Key_End);
  // Typing at the end of a value already over the limit is refused, so the value stays at 8
  // characters.
  QTest::keyClicks(edit, "I");
  EXPECT_EQ(valueOf(0), "ABCDEFGH");
  // Four backspaces leave "ABCD", one under the limit, so only the "x" of "xyz" fits: "ABCDx".
  for (int i = 0; i < 4; ++i) QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, "xyz");
  EXPECT_EQ(valueOf(0), "ABCDx");

  // A longer value set later through the API is kept whole too, and it refuses typing just the
  // same.
  list->SetItemValue(0, "123456");
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "7");
  EXPECT_EQ(valueOf(0), "123456");
}

// A paste into a limited row is cut to the room left, also once a longer
// value given to it has been emptied, and a letter and its combining accent
// count once.
TEST_F(PropertyList, APasteIntoALimitedRowIsCutToTheRoomLeft) {
  COrvoPropertyItem limited = row(COrvoPropertyItem::EditField, "Nom", "ABCDEFGH");
  limited.textLimit = 5;
  list->AddItem(limited);
  other->setFocus();
  list->SetFocus();
  QWidget* edit = editorAt(0);
  ASSERT_TRUE(edit && edit->hasFocus());
  // Selecting all and deleting empties the value, which leaves room for five characters.
  QTest::keySequence(edit, QKeySequence::SelectAll);
  QTest::keyClick(edit, Qt::Key_Delete);
  QApplication::clipboard()->setText("0123456789");
  // The list's Paste cuts "0123456789" to the five characters that fit, "01234", and counts as
  // user input, so the modified flag is set.
  list->Paste();
  EXPECT_EQ(valueOf(0), "01234");
  EXPECT_TRUE(list->IsModified());
  QTest::keySequence(edit, QKeySequence::SelectAll);
  // The selection is replaced by "Cafe" plus a combining acute plus "s!". The e and its accent
  // count as one, so C, a, f, é and s fill the five places and "!" is cut. The expectation uses
  // the precomposed é, so the stored value ends up in composed form.
  QApplication::clipboard()->setText("Cafe\u0301s!");
  QTest::keySequence(edit, QKeySequence::Paste);
  EXPECT_EQ(valueOf(0), QString("Caf\u00E9s"));
  // One Undo takes back the whole paste and returns the value to "01234".
  list->Undo();
  EXPECT_EQ(valueOf(0), "01234");
}

TEST_F(PropertyList, DeletingTheSelectedChoiceByDataSelectsTheFirstAndDeletesOnlyOne) {
  const int r = list->AddItem(row(COrvoPropertyItem::DropDownList, "Mode", ""));
  // B and C share data 7. SetChoiceByData picks the first match, index 1.
  list->InsertChoice(r, "A", -1, 1);
  list->InsertChoice(r, "B", -1, 7);
  list->InsertChoice(r, "C", -1, 7);
  list->InsertChoice(r, "D", -1, 3);
  ASSERT_TRUE(list->SetChoiceByData(r, 7));
  EXPECT_EQ(list->GetChoiceIndex(r), 1);
  // Only B is deleted. It was the selected choice, so the selection falls to index 0 and C moves
  // up to index 1.
  EXPECT_TRUE(list->DeleteChoiceByData(r, 7));
  EXPECT_EQ(list->GetChoiceIndex(r), 0);
  auto* combo = qobject_cast<QComboBox*>(editorAt(r));
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(1), "C");
  // No choice has data 99. Index 3 is past the three choices that are left.
  EXPECT_FALSE(list->SetChoiceByData(r, 99));
  EXPECT_FALSE(list->DeleteChoice(r, 3));
}

TEST_F(PropertyList, ClickingElsewhereEndsEditingButTheDropDownsPopupDoesNot) {
  list->AddItem(row(COrvoPropertyItem::EditField, "Nom", "abc"));
  const int combo = list->AddItem(row(COrvoPropertyItem::DropDownList, "Mode", ""));
  list->InsertChoice(combo, "Un", -1, 1);
  list->InsertChoice(combo, "Deux", -1, 2);
  // Clicking a row's label focuses that row's editor.
  QTest::mouseClick(list, Qt::LeftButton, {}, list->LabelRect(0).center());
  ASSERT_TRUE(editorAt(0)->hasFocus());
  QTest::keyClick(editorAt(0), Qt::Key_End);
  QTest::keyClicks(editorAt(0), "def");
  // Clicking the other widget ends editing: the editor is hidden and the typed text stays in the
  // row's value.
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_FALSE(editorAt(0)->isVisible());
  EXPECT_EQ(valueOf(0), "abcdef");

  QTest::mouseClick(list, Qt::LeftButton, {}, list->LabelRect(combo).center());
  auto* box = qobject_cast<QComboBox*>(editorAt(combo));
  ASSERT_TRUE(box->hasFocus());
  // The qWait lets the popup's show events run. The combo stays shown while its popup is open and
  // after it closes, so the popup does not end editing.
  box->showPopup();
  QTest::qWait(20);
  EXPECT_TRUE(box->isVisible());
  box->hidePopup();
  EXPECT_TRUE(box->isVisible());
}

TEST_F(PropertyList, TheCurrentLabelIsHighlightedOnlyWithTheFocusAndShortListsDoNotScroll) {
  addRows(3);
  // The point one pixel inside the label's corner stays clear of the box lines.
  const QPoint label = list->LabelRect(0).topLeft() + QPoint(1, 1);
  other->setFocus();
  // Without focus, the current label uses the button-face colour. With focus it uses the highlight
  // colour, and the other labels keep the window colour.
  EXPECT_EQ(list->grab().toImage().pixel(label), sysRgb(COLOR_BTNFACE));
  list->SetFocus();
  EXPECT_EQ(list->grab().toImage().pixel(label), sysRgb(COLOR_HIGHLIGHT));
  EXPECT_EQ(list->grab().toImage().pixel(list->LabelRect(1).topLeft() + QPoint(1, 1)), sysRgb(COLOR_WINDOW));

  // Three rows fit in the list, so the scroll range is 0 and moving the bar to 2 leaves the first
  // visible row at 0.
  list->GetScrollBarCtrl(SB_VERT)->setValue(2);
  EXPECT_EQ(list->GetFirstVisibleRow(), 0);
  EXPECT_EQ(list->GetScrollBarCtrl(SB_VERT)->maximum(), 0);
}

// A list whose print layout the test can read.
class PrintedList : public COrvoPropertyListCtrl {
 public:
  // These expose the row height and column widths that BeginPrinting computes, which the printing
  // test uses to find the printed lines.
  int rowHeight() const { return printRowHeight; }
  int labelWidth() const { return printLabelWidth; }
  int valueWidth() const { return printValueWidth; }
};

// Qt angle deltas are in eighths of a degree, 120 for a standard notch, so four deltas of -30 make
// one downward notch. The partial turns must add up, so that together they scroll exactly
// wheelScrollLines rows.
TEST_F(PropertyList, SmallWheelTurnsAddUpToWholeRows) {
  addRows(30);
  const int lines = QApplication::wheelScrollLines();
  for (int i = 0; i < 4; ++i) {
    QWheelEvent quarter(QPointF(50, 50), list->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -30), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list, &quarter);
  }
  EXPECT_EQ(list->GetFirstVisibleRow(), lines);
}

TEST(PropertyListPrinting, PrintsBoxedRowsOverPagesAndSurvivesEmptyListsAndLowPages) {
  PrintedList list;
  // 25 rows of kind 0, printed without a window.
  for (int i = 0; i < 25; ++i) list.AddItem(row(0, QString("Label %1").arg(i), QString("Value %1").arg(i)));
  QImage page(600, 400, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  CDC dc(&painter, true);
  CPrintInfo info;
  list.BeginPrinting(&dc, &info);
  const int h = list.rowHeight();
  ASSERT_GT(h, 0);
  // A draw area ten and a half rows high holds ten whole rows, so 25 rows need 3 pages.
  info.m_rectDraw = QRect(10, 10, 500, 10 * h + h / 2);  // ten rows a page
  list.PrintPage(&dc, &info);
  // PrintPage sets the page count and asks to go on after the first page.
  EXPECT_EQ(info.GetMaxPage(), 3u);
  EXPECT_TRUE(info.m_bContinuePrinting);
  painter.end();
  const int right = 10 + list.labelWidth() + list.valueWidth();
  // The box lines are black at the left edge, at the border between label and value, at the right
  // edge and at the bottom of the tenth row.
  EXPECT_EQ(page.pixel(10, 10 + h / 2), qRgb(0, 0, 0));                     // left edge
  EXPECT_EQ(page.pixel(10 + list.labelWidth(), 10 + h / 2), qRgb(0, 0, 0));  // between the cells
  EXPECT_EQ(page.pixel(right, 10 + h / 2), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(10 + 2, 10 + 10 * h), qRgb(0, 0, 0));  // bottom of row 10
  // Three pixels below the tenth row and to the right of the box the page stays white. The half
  // row left over and everything past the box are not drawn.
  EXPECT_EQ(page.pixel(10 + 2, 10 + 10 * h + 3), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(right + 3, 10 + h / 2), qRgb(255, 255, 255));

  // The last page prints five rows and ends the job.
  QImage last(600, 400, QImage::Format_RGB32);
  QPainter lastPainter(&last);
  CDC lastDc(&lastPainter, true);
  // Page 3 holds rows 20 to 24; printing it ends the job.
  info.m_nCurPage = 3;
  list.PrintPage(&lastDc, &info);
  EXPECT_FALSE(info.m_bContinuePrinting);
  list.EndPrinting();

  // Too low for a single row: one row a page.
  CPrintInfo low;
  // The same list prints again with new print info. A draw area 3 pixels high still gets one row
  // per page, so 25 pages.
  list.BeginPrinting(&lastDc, &low);
  low.m_rectDraw = QRect(0, 0, 500, 3);
  list.PrintPage(&lastDc, &low);
  EXPECT_EQ(low.GetMaxPage(), 25u);
  list.EndPrinting();

  // An empty list still reports a positive row height, prints a single page and ends the job on
  // it.
  PrintedList empty;
  CPrintInfo none;
  empty.BeginPrinting(&lastDc, &none);
  EXPECT_GT(empty.rowHeight(), 0);
  none.m_rectDraw = QRect(0, 0, 500, 300);
  empty.PrintPage(&lastDc, &none);
  EXPECT_EQ(none.GetMaxPage(), 1u);
  EXPECT_FALSE(none.m_bContinuePrinting);
  empty.EndPrinting();
}

}  // namespace
