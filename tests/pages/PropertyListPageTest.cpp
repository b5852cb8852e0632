// The property-list page's checks and number conversions, and the sensor
// list dialog with its file.
#include "pages/QXPropertyListDataPage.h"
#include "pages/QXSensorList.h"
#include "platform/LanguageLibrary.h"
#include "platform/PrivateProfile.h"
#include "platform/WinMessages.h"
#include "tests/pages/PageSheetHost.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace tallix::test {
namespace {

// A page of one edit row, its typing limited to `limit` characters (0: no
// limit).
class OneRowPage : public CQXPropertyListDataPage {
 public:
  // The limit is only kept here; OnInitDialog puts it on the row once the base class has built the
  // list.
  explicit OneRowPage(UINT limit = 0) : CQXPropertyListDataPage(651), limit_(limit) {}
  BOOL OnInitDialog() override {
    // The base dialog setup runs first, so m_list exists before the row is added to it.
    CQXPropertyListDataPage::OnInitDialog();
    COrvoPropertyItem row;
    row.kind = COrvoPropertyItem::EditField;
    row.label = QStringLiteral("Value");
    row.textLimit = limit_;
    m_list.AddItem(row);
    return FALSE;
  }

 private:
  UINT limit_;
};

TEST(PropertyListPage, RangeChecksReadLikeAtoiWithoutWrappingAndNumbersConvert) {
  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  MessageLog messages;
  OneRowPage page;
  PageSheetHost host;
  host.show(&page);
  // Each text fails the 1 to 99 check. "100" is just above the range and "abc" has no digits.
  // 4294967297 is 2^32 + 1 and -4294967295 is 1 - 2^32, so a read that wrapped at 32 bits would
  // give 1 for both and wrongly pass.
  for (const char* text : {"100", "abc", "4294967297", "-4294967295"}) {
    page.SetRowText(0, text);
    EXPECT_FALSE(page.CheckIntRange(0, 1, 99)) << text;
  }
  // As with atoi, the leading space and '+' are taken and the read stops at 'x', so the value is
  // 42, which is inside the range.
  page.SetRowText(0, " +42xyz");
  EXPECT_TRUE(page.CheckIntRange(0, 1, 99));
  // Each of the four failed checks logs one message and the passing check logs none.
  ASSERT_EQ(messages.texts().size(), 4u);
  EXPECT_EQ(messages.texts()[0], QString::fromUtf8("Tapez un nombre entier compris entre 1 et 99."));

  page.SetRowText(0, "");
  EXPECT_FALSE(page.CheckNotEmpty(0));
  EXPECT_FALSE(page.CheckNumber(0));
  page.SetRowText(0, "1.5E-3");
  EXPECT_TRUE(page.CheckNumber(0));
  // The buffer starts non-zero, so the conversion must write it. The failed "1..2" conversion
  // below leaves all nine bytes zero.
  BYTE number[9] = {1, 2, 3};
  ASSERT_TRUE(page.TextToNumber(number, 9, FALSE, page.GetRowText(0)));
  std::string text;
  page.NumberToText(number, 9, FALSE, &text);
  // 1.5E-3 goes to the nine-byte form and comes back as plain decimal text.
  EXPECT_EQ(text, "0.0015");
  EXPECT_FALSE(page.TextToNumber(number, 9, FALSE, "1..2"));
  EXPECT_EQ(std::count(number, number + 9, 0), 9);
  const BYTE bad[9] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  page.NumberToText(bad, 9, FALSE, &text);
  EXPECT_EQ(text, "0");
}

// Typing in the middle of a row with a limit lands at the caret, and the
// page's Edit > Undo takes it back.
TEST(PropertyListPage, TypingInALimitedRowLandsAtTheCaretAndIsUndone) {
  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  OneRowPage page(18);
  PageSheetHost host;
  host.show(&page);
  page.SetRowText(0, "Test");
  page.GetList().setFocus();
  page.GetList().SelectItem(0);
  QLineEdit* edit = page.GetList().GetEditField(0);
  ASSERT_TRUE(edit && edit->hasFocus());
  // Home and then Right put the caret after 'T', so "XY" goes in there and the caret ends at 3.
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClicks(edit, "XY");
  EXPECT_EQ(page.GetRowText(0), "TXYest");
  EXPECT_EQ(edit->cursorPosition(), 3);
  EXPECT_TRUE(page.IsModified());
  page.SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  EXPECT_EQ(page.GetRowText(0), "Test");
}

TEST(SensorListDialog, RefusesNamesTheFileCannotKeepAndWritesTheDataFolderCopy) {
  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  MessageLog messages;
  // The shipped file has a comment line and one row, Broken=x, whose number does not read. Only
  // Probe A reaches the list, and the written copy keeps the comment but drops Broken.
  const QByteArray shipped = "; the user's sensors\r\n[Sensor List]\r\nProbe A=40\r\nBroken=x\r\n";
  env.writeProgramFile(QStringLiteral("Sensor.lst"), shipped);
  CQXSensorListDlg dialog;
  ASSERT_TRUE(dialog.Create(CQXSensorListDlg::kTemplateId));
  QTreeWidget* list = dialog.GetList();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("40"));

  auto add = [&](const QString& name, int number) {
    dialog.GetNameEdit()->setText(name);
    dialog.GetNumberSpin()->setValue(number);
    QTest::mouseClick(dialog.GetDlgItemAs<QPushButton>(CQXSensorListDlg::kAddButton), Qt::LeftButton);
  };
  // The six names and the reused number 40 are each refused with one message. The list keeps its
  // one row and seven messages are logged.
  for (const char* name : {"", "a=b", ";x", "[x", " x", "probe a"}) add(QString::fromLatin1(name), 7);
  add(QStringLiteral("Other"), 40);
  EXPECT_EQ(list->topLevelItemCount(), 1);
  ASSERT_EQ(messages.texts().size(), 7u);
  EXPECT_EQ(messages.texts()[5], QString::fromUtf8("S.v.p. insérez un texte."));
  EXPECT_TRUE(messages.texts()[6].startsWith(QString::fromUtf8("Le numéro est déjà")));
  // The file is Windows-1252: a character it has no byte for is named back,
  // the name's edit focused.
  add(QString::fromUtf8("Sonde Ж"), 8);
  EXPECT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(messages.texts().back(), CLanguageLibrary::FormatMessage(10517, QString::fromUtf8("Ж")));
  EXPECT_EQ(dialog.focusWidget(), dialog.GetNameEdit());

  add(QString::fromUtf8("Thermomètre"), 41);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  // The new row comes first in the list and is selected. The file below also lists it before Probe
  // A.
  EXPECT_TRUE(list->topLevelItem(0)->isSelected());
  QTest::mouseClick(dialog.GetDlgItemAs<QPushButton>(1), Qt::LeftButton);
  EXPECT_EQ(dialog.GetModalResult(), IDOK);

  // The saved list goes to the data folder. The shipped copy in the program folder keeps its
  // bytes.
  QFile written(env.dataFile(QStringLiteral("Sensor.lst")));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("; the user's sensors\r\n[Sensor List]\r\nThermom\xE8tre=41\r\nProbe A=40\r\n"));
  QFile original(env.programFile(QStringLiteral("Sensor.lst")));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(original.readAll(), shipped);
  const std::vector<QXSensor> read = ReadSensorList();
  ASSERT_EQ(read.size(), 2u);
  // The name is read back in Windows-1252, so è is the single byte 0xE8.
  EXPECT_EQ(read[0].name, "Thermom\xE8tre");
}

}  // namespace
}  // namespace tallix::test
