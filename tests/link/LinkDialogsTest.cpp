// The questions of a send: which items, overwrite, a program's password.
#include "link/OverwriteDialog.h"
#include "link/ProgramPasswordDialog.h"
#include "link/SendSelectionDialog.h"
#include "link/TransferProgress.h"
#include "platform/LanguageLibrary.h"
#include "tests/support/CalcTextByHand.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using tallix::test::MessageLog;
using tallix::test::TestEnvironment;

namespace {

class LinkDialogs : public ::testing::Test {
 protected:
  // Finds the button by its dialog id and clicks it with the mouse, so the dialog's own click
  // handler runs; an id with no push button fails the calling test there, with the id in the
  // message.
  static void click(CDialog& dialog, int id) {
    auto* button = dialog.GetDlgItemAs<QPushButton>(id);
    ASSERT_TRUE(button) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  // Collects each message box the dialogs raise; the tests read it back through texts() and shown.
  MessageLog messages;
};

TEST_F(LinkDialogs, OverwriteGivesEachAnswerAndTheCloseBoxCancels) {
  // Each pair is a button id and the result it must leave. Before any click the result already
  // reads 2, the same as button 7's, so the test checks it before every click. The close box and
  // Escape after the loop both give 3, the same as button 2.
  const std::pair<int, int> buttons[] = {{1, 1}, {7, 2}, {2, 3}, {1030, 4}};
  for (auto [button, result] : buttons) {
    CQXOverwriteDialog dialog("Liste 1", 4001);
    ASSERT_TRUE(dialog.Create(CQXOverwriteDialog::kTemplateId));
    EXPECT_EQ(dialog.GetResult(), 2);
    EXPECT_EQ(dialog.GetDlgItemAs<QLabel>(1000)->text(), QStringLiteral("Liste 1"));
    // The label with id 1020 must hold an icon, not only text.
    EXPECT_FALSE(dialog.GetDlgItemAs<QLabel>(1020)->pixmap().isNull());
    click(dialog, button);
    EXPECT_FALSE(dialog.isVisible()) << button;
    EXPECT_EQ(dialog.GetResult(), result) << button;
  }
  CQXOverwriteDialog boxed("Mat A", 4005);
  ASSERT_TRUE(boxed.Create(CQXOverwriteDialog::kTemplateId));
  boxed.close();
  EXPECT_EQ(boxed.GetResult(), 3);
  CQXOverwriteDialog escaped("Mat A", 4005);
  ASSERT_TRUE(escaped.Create(CQXOverwriteDialog::kTemplateId));
  QTest::keyClick(&escaped, Qt::Key_Escape);
  EXPECT_EQ(escaped.GetResult(), 3);
}

// The typed password is compared with the stored one on what the calculator
// shows, letter case aside, whatever the font it is typed in.
TEST_F(LinkDialogs, APasswordGetsOneAnswerInEveryFont) {
  struct Case {
    const char* stored;
    const char16_t* typed;
    bool accepted;
  };
  const Case cases[] = {
      {"\xCD", u"R", true},         // the calculator's r
      {"\x9F", u"\u03C3", true},    // its sum sign Σ, typed as σ
      {"\xCE", u"\u00EE", false},   // its theta is no î, though its byte is Î
  };
  // Every case runs once in the line edit's default font and once in the calculator's test font,
  // so the verdict must not depend on the font that drew the typed characters.
  for (bool calculatorFont : {false, true})
    for (const Case& c : cases) {
      CQXProgramPasswordDialog dialog("A", c.stored);
      ASSERT_TRUE(dialog.Create(CQXProgramPasswordDialog::kTemplateId));
      auto* typed = dialog.GetDlgItemAs<QLineEdit>(CQXProgramPasswordDialog::IDC_PASSWORD);
      if (calculatorFont) typed->setFont(tallix::test::CalculatorTestFont());
      // Each character goes in as a key event that carries only text under Qt::Key_unknown, so it
      // enters the box as typed text even when no key code stands for it.
      for (QChar ch : QString::fromUtf16(c.typed)) QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, QString(ch), {});
      click(dialog, IDOK);
      EXPECT_EQ(dialog.GetResult(), c.accepted ? CQXProgramPasswordDialog::RESULT_SEND
                                               : CQXProgramPasswordDialog::RESULT_CANCEL)
          << calculatorFont << " " << c.stored;
    }
}

// Ctrl+C in a password box gives nothing of the password.
TEST_F(LinkDialogs, CtrlCInAPasswordBoxCopiesNothing) {
  CQXProgramPasswordDialog dialog("A", "AB");
  ASSERT_TRUE(dialog.Create(CQXProgramPasswordDialog::kTemplateId));
  auto* typed = dialog.GetDlgItemAs<QLineEdit>(CQXProgramPasswordDialog::IDC_PASSWORD);
  QTest::keyClicks(typed, "AB");
  // The clipboard is set to "-" first. A copy of anything, even empty text, would replace it, so
  // an unchanged "-" shows that no copy happened.
  QGuiApplication::clipboard()->setText(QStringLiteral("-"));
  typed->selectAll();
  QTest::keySequence(typed, QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("-"));
}

TEST_F(LinkDialogs, APasswordInOtherCaseIsAcceptedAWrongOneRefused) {
  // "é" and "É" are one letter in two cases.
  CQXProgramPasswordDialog dialog("PROG\xC9", "s\xE9same");
  ASSERT_TRUE(dialog.Create(CQXProgramPasswordDialog::kTemplateId));
  EXPECT_EQ(dialog.GetDlgItemAs<QLineEdit>(1000)->text(), QStringLiteral("PROGÉ"));
  auto* typed = dialog.GetDlgItemAs<QLineEdit>(1002);
  // The typed text differs from the stored one in more than letter case, so it must be refused.
  QTest::keyClicks(typed, QStringLiteral("sesame"));
  click(dialog, IDOK);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Mot de passe incorrect.")});
  EXPECT_EQ(messages.shown.at(0).type & 0xF0, UINT(MB_ICONEXCLAMATION));
  // After a refusal, focus returns to the box and its whole text is selected. The next keyClicks
  // therefore replaces the wrong password rather than adding to it.
  EXPECT_EQ(dialog.focusWidget(), typed);
  EXPECT_EQ(typed->selectedText(), QStringLiteral("sesame"));
  QTest::keyClicks(typed, QStringLiteral("SÉSAME"));
  click(dialog, IDOK);
  EXPECT_FALSE(dialog.isVisible());
  // An accepted password closes the dialog with result 0.
  EXPECT_EQ(dialog.GetResult(), 0);
}

TEST_F(LinkDialogs, PasswordSkipCancelAndTheCloseBox) {
  // The pairs are 1007 → 2, Cancel (2) → 1, and 0, which stands for the close box, → 1. None of
  // these paths shows a message.
  for (auto [button, result] : {std::pair{1007, 2}, std::pair{2, 1}, std::pair{0, 1}}) {
    CQXProgramPasswordDialog dialog("P", "x");
    ASSERT_TRUE(dialog.Create(CQXProgramPasswordDialog::kTemplateId));
    if (button) click(dialog, button);
    else dialog.close();
    EXPECT_FALSE(dialog.isVisible()) << button;
    EXPECT_EQ(dialog.GetResult(), result) << button;
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LinkDialogs, SendSelectionEmptiesTheNamesLeftUnchecked) {
  std::vector<std::string> none;
  CQXSendSelectionDialog empty(&none);
  ASSERT_TRUE(empty.Create(CQXSendSelectionDialog::kTemplateId));
  // With no names to offer, OK is disabled from the start.
  EXPECT_FALSE(empty.GetDlgItem(IDOK)->isEnabled());

  std::vector<std::string> names = {"Liste 1", "Mat A", "Prog \xE9t\xE9"};
  CQXSendSelectionDialog dialog(&names);
  ASSERT_TRUE(dialog.Create(CQXSendSelectionDialog::kTemplateId));
  auto* list = dialog.GetDlgItemAs<QListWidget>(1000);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(2)->text(), QStringLiteral("Prog été"));
  // The first row starts as the current one and no row starts checked.
  EXPECT_EQ(list->currentRow(), 0);
  auto checked = [&] {
    std::string marks;
    for (int i = 0; i < list->count(); ++i) marks += list->item(i)->checkState() == Qt::Checked ? 'x' : '-';
    return marks;
  };
  EXPECT_EQ(checked(), "---");
  click(dialog, IDOK);
  // OK with nothing checked keeps the dialog open, shows one message and sends focus to the list.
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], QStringLiteral("Sélectionnez s.v.p. une entrée dans la liste."));
  EXPECT_EQ(dialog.focusWidget(), list);

  // Button 1002 checks every row and 1003 clears them all. Button 1001 toggles only the current
  // row: row 0 gives "x--". Space on row 2 gives "x-x", and 1001 on row 2 turns it back off.
  click(dialog, 1002);
  EXPECT_EQ(checked(), "xxx");
  click(dialog, 1003);
  EXPECT_EQ(checked(), "---");
  click(dialog, 1001);
  EXPECT_EQ(checked(), "x--");
  list->setCurrentRow(2);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(checked(), "x-x");
  click(dialog, 1001);
  EXPECT_EQ(checked(), "x--");
  list->setCurrentRow(1);
  click(dialog, 1001);
  // Row 1 was just toggled on, so rows 0 and 1 are checked. On OK the names vector, shared by
  // pointer, keeps those two names and has the unchecked third emptied in place, not removed.
  click(dialog, IDOK);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(names, (std::vector<std::string>{"Liste 1", "Mat A", ""}));
}

}  // namespace

namespace {

// The names in the link's dialogs are the calculator's: they read as the
// calculator shows them, and a password is typed as it shows.
TEST_F(LinkDialogs, CalculatorNamesReadAsTheCalculatorShowsThem) {
  // The same name bytes must read alike in the overwrite label, the selection list, the transfer
  // progress label and the password dialog's title box. The expected strings here are what the
  // calculator displays.
  CQXOverwriteDialog overwrite("Programme \"A\xCE\"", 4001);
  ASSERT_TRUE(overwrite.Create(CQXOverwriteDialog::kTemplateId));
  EXPECT_EQ(overwrite.GetDlgItemAs<QLabel>(1000)->text(), QStringLiteral("Programme \"Aθ\""));

  std::vector<std::string> names = {"V\x99Win1", "\xCD\xCE"};
  CQXSendSelectionDialog selection(&names);
  ASSERT_TRUE(selection.Create(CQXSendSelectionDialog::kTemplateId));
  auto* list = selection.GetDlgItemAs<QListWidget>(1000);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("V−Win1"));
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("rθ"));

  // The progress window is created with no parent and destroyed before the password dialog, so
  // only one of these windows is open at a time.
  CQXTransferProgress progress(1, nullptr);
  ASSERT_TRUE(progress.Create(nullptr));
  progress.Update(12, "V\x99Win1", 4006);
  EXPECT_EQ(progress.GetDialog()->GetDlgItemAs<QLabel>(CQXTransferProgressDialog::IDC_ITEM_TEXT)->text(),
            QStringLiteral("V−Win1"));
  progress.Destroy();

  CQXProgramPasswordDialog password("A\xCE", "\xCE\xCD");
  ASSERT_TRUE(password.Create(CQXProgramPasswordDialog::kTemplateId));
  EXPECT_EQ(password.GetDlgItemAs<QLineEdit>(1000)->text(), QStringLiteral("Aθ"));
  tallix::test::CheckCalcTextEditByHand(password.GetDlgItemAs<QLineEdit>(1002));
  // The password is typed as the characters the calculator displays, and it must match the stored
  // bytes with no message shown.
  for (QChar c : QStringLiteral("θr"))
    QTest::sendKeyEvent(QTest::Click, password.GetDlgItemAs<QLineEdit>(1002), Qt::Key_unknown, QString(c), {});
  click(password, IDOK);
  EXPECT_FALSE(password.isVisible());
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
