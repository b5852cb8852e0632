// The command-list editor dialogs: the text export and import of a whole
// table, one command's fields, moves in the table, and the one write of
// table and tree.
#include "classlib/ProfileSettings.h"
#include "classlib/OrvoListCtrl.h"
#include "classlib/SettingsTable.h"
#include "platform/CalcShownText.h"
#include "platform/LanguageLibrary.h"
#include "platform/ToolBar.h"
#include "platform/storage/StorageTestHooks.h"
#include "tests/support/CalcTextByHand.h"
#include "tests/support/CommandHost.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestEnvironment.h"
#include "tokens/CmdListCtrl.h"
#include "tokens/CmdTreeCtrl.h"
#include "tokens/QXEditCmdDlg.h"
#include "tokens/QXEditCmdListDlg.h"
#include "tokens/QXEditCmdTreeDlg.h"
#include "tokens/QXUserCmdListDlg.h"
#include "tokens/StoredCommandLists.h"
#include "tokens/TokenListFile.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>

#include <gtest/gtest.h>

using tallix::settings::kEditCmdList;
using tallix::test::CommandHost;
using tallix::test::MessageLog;
using tallix::test::TestEnvironment;

namespace {

// Gives ExportCommandList and ImportCommandList the byte path they take as a C string;
// QFile::encodeName uses the local 8-bit file-name encoding, so a data folder with non-ASCII
// characters still reaches the same file.
std::string path(const TestEnvironment& env, const char* name) {
  return QFile::encodeName(env.dataFile(QLatin1String(name))).toStdString();
}

// Every command as one comparable line.
std::vector<std::string> commands(const CQXCommandTable& table) {
  // Renders each command as "table:number:characters|listText|description". For example, table
  // 247, number 2, characters "b" and empty texts become "247:2:b||".
  std::vector<std::string> out;
  DWORD position = 0;
  // GetFirstCommand sets the cursor and returns whether a command exists, and GetNextCommand moves
  // it on. The loop stops at the first FALSE, so an empty table gives an empty vector.
  for (BOOL more = table.GetFirstCommand(&position); more; more = table.GetNextCommand(&position)) {
    QXCOMMANDINFO info;
    table.GetCommandInfo(position, &info);
    out.push_back(std::to_string(info.table) + ":" + std::to_string(info.number) + ":" + info.characters + "|" +
                  info.listText + "|" + info.description);
  }
  // Sorting as strings makes two tables with the same commands compare equal whatever order each
  // table walks in. Both sides sort the same way, so "0:10" coming before "0:9" does no harm.
  std::sort(out.begin(), out.end());
  return out;
}

void click(QWidget* dialog, int id) {
  // Finds the button through CWnd::GetDlgItem by its dialog item id. The streamed id goes into the
  // failure text, and a failed ASSERT_NE returns only from this helper, not from the calling test.
  auto* button = qobject_cast<QPushButton*>(static_cast<CWnd*>(dialog)->GetDlgItem(id));
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

// Each test gets a fresh environment with the language library, which FormatMessage needs for the
// expected texts. It also gets a MessageLog that collects the messages the dialogs show, read back
// through shown and texts().
class CommandListEditor : public ::testing::Test {
 protected:
  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  MessageLog messages;
};

}  // namespace

TEST_F(CommandListEditor, ExportedListsImportIntoTheSameTable) {
  CQXCommandTable shipped;
  ASSERT_TRUE(ReadCommandTable(QFile::encodeName(env.programFile("QXToken.tok")).constData(), &shipped));
  ASSERT_GT(shipped.GetCommandCount(), 1000);
  ASSERT_NE(shipped.FindCommand(0, 0x22), nullptr);
  // Adds a command whose characters, list text and full-length description are made of double
  // quotes. Export must write them so that import reads the exact bytes back, even at
  // kCommandDescriptionMax.
  shipped.SetCommand(0xF7, 0xEE, "x\"y", "a\"b", std::string(kCommandDescriptionMax, '"').c_str());
  CQXEditCmdListDlg out(&shipped);
  ASSERT_TRUE(out.Create(CQXEditCmdListDlg::kTemplateId));
  EXPECT_EQ(out.GetList()->GetItemCount(), shipped.GetCommandCount());

  // Two passes: both profile values at 0, then both at 1. Each is written before exporting, so
  // each export setting must round-trip.
  for (int numerical : {0, 1}) {
    AppWriteProfileInt(kEditCmdList, "Cmd Export Numerical", numerical);
    AppWriteProfileInt(kEditCmdList, "Cmd Hex Values", numerical);
    ASSERT_TRUE(out.ExportCommandList(path(env, "list.txt").c_str()));
    // Importing into an empty table means equality with the shipped table shows nothing was lost,
    // added or changed.
    CQXCommandTable empty;
    CQXEditCmdListDlg in(&empty);
    ASSERT_TRUE(in.Create(CQXEditCmdListDlg::kTemplateId));
    ASSERT_TRUE(in.ImportCommandList(path(env, "list.txt").c_str()));
    EXPECT_EQ(commands(empty), commands(shipped)) << "numerical " << numerical;
    // The row count checks that the import also refilled the dialog's list, not only the table.
    EXPECT_EQ(in.GetList()->GetItemCount(), shipped.GetCommandCount());
    in.EndDialog(IDCANCEL);
  }
  // No message was shown in either pass.
  EXPECT_TRUE(messages.shown.empty());
  out.EndDialog(IDCANCEL);
}

TEST_F(CommandListEditor, ImportSkipsWhatCannotBeACommandAndKeepsReading) {
  QFile file(env.dataFile("bad.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Six lines: number 255, table 255, numeric characters holding a 0, a line without its text
  // field, then two good commands. Only the last two may be taken, and reading goes on after each
  // bad line.
  file.write("0;255;C;\"end\"\r\n255;1;C;\"lead\"\r\n0;66;N;66 0 ;\"\"\r\n0;65;C\r\n247;2;C;\"b\"\r\n0;1;C;\"a\"\r\n");
  file.close();
  CQXCommandTable table;
  // A command that the file does not name must survive, so import adds to the table rather than
  // replacing it.
  table.SetCommand(247, 1, "old", "", "");
  CQXEditCmdListDlg dialog(&table);
  ASSERT_TRUE(dialog.Create(CQXEditCmdListDlg::kTemplateId));
  ASSERT_TRUE(dialog.ImportCommandList(path(env, "bad.txt").c_str()));
  EXPECT_EQ(commands(table), (std::vector<std::string>{"0:1:a||", "247:1:old||", "247:2:b||"}));
  // New rows go where their pair sorts; the last one read is selected.
  COrvoListCtrl* list = dialog.GetList();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItemText(0, 0), "0 1");
  EXPECT_EQ(list->GetItemText(2, 0), "247 2");
  // Row 0 is "0 1", the pair from the last line read, which is the one selected.
  EXPECT_EQ(GetFirstSelectedItem(list), 0);

  // An export that fails on the way (a full disk) keeps the file that was
  // there and leaves nothing beside it.
  const QByteArray before = tallix::test::fileContents(env.dataFile("bad.txt"));
  // A listing taken now shows after the failed export that no extra file was left in the folder.
  const QStringList files = QDir(env.dataDir()).entryList(QDir::Files);
  {
    // The limit holds only inside this block, so the checks below read the file without it.
    tallix::test::FileSizeLimit full(16);
    EXPECT_FALSE(dialog.ExportCommandList(path(env, "bad.txt").c_str()));
  }
  EXPECT_EQ(tallix::test::fileContents(env.dataFile("bad.txt")), before);
  EXPECT_EQ(QDir(env.dataDir()).entryList(QDir::Files), files);
  dialog.EndDialog(IDCANCEL);
}

TEST_F(CommandListEditor, OneCommandNumbersCharactersAndRange) {
  CQXEditCmdDlg dialog;
  dialog.m_command.Set(0, 65, "AB", "X", "Y");
  ASSERT_TRUE(dialog.Create(CQXEditCmdDlg::kTemplateId));
  auto* numbers = dialog.GetDlgItemAs<QLineEdit>(1034);
  auto* characters = dialog.GetDlgItemAs<QLineEdit>(1035);
  // The numbers field shows each code in decimal followed by a space: "AB" gives "65 66 ".
  EXPECT_EQ(numbers->text(), "65 66 ");
  numbers->clear();
  // A number with an h suffix is read as hex: 43h is 67, which is C.
  QTest::keyClicks(numbers, "43h 44h");
  EXPECT_EQ(characters->text(), "CD");
  // One token that is not a number empties the characters field instead of keeping the codes
  // before it.
  QTest::keyClicks(numbers, " z");
  EXPECT_EQ(characters->text(), "");
  numbers->setText("65 256");  // a zero byte would cut the characters
  EXPECT_EQ(characters->text(), "");
  // Editing the characters rewrites the numbers field. The field was empty after 256, so E gives
  // "69 ".
  QTest::keyClicks(characters, "E");
  EXPECT_EQ(numbers->text(), "69 ");

  // 255 ends a program: neither byte may be it.
  dialog.GetDlgItemAs<QSpinBox>(1032)->setValue(255);
  EXPECT_FALSE(dialog.UpdateData(TRUE));
  dialog.GetDlgItemAs<QSpinBox>(1032)->setValue(7);
  dialog.GetDlgItemAs<QComboBox>(1031)->setEditText("255");
  EXPECT_FALSE(dialog.UpdateData(TRUE));
  // Both refusals show message 61714 with the allowed range 0 to 254.
  const QString range = CLanguageLibrary::FormatMessage(61714, "0", "254");
  EXPECT_EQ(messages.texts(), (std::vector<QString>{range, range}));
  dialog.GetDlgItemAs<QComboBox>(1031)->setEditText("247");
  // Table 247 and number 7 are accepted, and the characters are still the E typed above.
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.m_command.table, 247);
  EXPECT_EQ(dialog.m_command.number, 7);
  EXPECT_STREQ(dialog.m_command.characters, "E");
  dialog.EndDialog(IDCANCEL);
}

// The list text and the description are kept in Windows-1252: OK names
// what it has no byte for and stays on that text, the command unchanged.
TEST_F(CommandListEditor, OkRefusesAListTextOrDescriptionTheFileCannotKeep) {
  CQXEditCmdDlg dialog;
  dialog.m_command.Set(0, 65, "A", "X", "Y");
  ASSERT_TRUE(dialog.Create(CQXEditCmdDlg::kTemplateId));
  for (int id : {1036, 1002}) {
    auto* edit = dialog.GetDlgItemAs<QLineEdit>(id);
    // é has a Windows-1252 byte and Ω has none.
    edit->setText(QString::fromUtf8("é Ω"));
    EXPECT_FALSE(dialog.UpdateData(TRUE)) << id;
    // The refusal puts focus on the field that holds the text, and the command's list text and
    // description keep their old values.
    EXPECT_EQ(dialog.focusWidget(), edit) << id;
    EXPECT_STREQ(dialog.m_command.listText, "X");
    EXPECT_STREQ(dialog.m_command.description, "Y");
    // Replacing the text with one the code page can hold means the next field is tried alone, and
    // the final UpdateData can succeed.
    edit->setText(QString::fromUtf8("é …"));
  }
  // The message names only Ω, the character without a byte, not the whole text.
  const QString refused = CLanguageLibrary::FormatMessage(10517, QString::fromUtf8("Ω"));
  EXPECT_EQ(messages.texts(), (std::vector<QString>{refused, refused}));
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  // In Windows-1252, é is 0xE9 and … is 0x85.
  EXPECT_STREQ(dialog.m_command.listText, "\xE9 \x85");
  EXPECT_STREQ(dialog.m_command.description, "\xE9 \x85");
  dialog.EndDialog(IDCANCEL);
}

// The characters field outside the calculator fonts: the codes it was given
// stay where the user did not edit them, even those that show alike; typed
// and pasted characters are the codes that show as them.
TEST_F(CommandListEditor, TheCharactersFieldKeepsItsCodesAndTakesTheCalculatorsText) {
  CQXEditCmdDlg dialog;
  dialog.m_command.Set(0, 65, "\x88\x89\xCE", "X", "Y");
  ASSERT_TRUE(dialog.Create(CQXEditCmdDlg::kTemplateId));
  auto* characters = dialog.GetDlgItemAs<QLineEdit>(1035);
  ASSERT_FALSE(IsCalculatorFont(characters->font()));
  // Outside a calculator font, the codes 0x88, 0x89 and 0xCE show as P, + and θ.
  EXPECT_EQ(characters->text(), QStringLiteral("P+θ"));
  EXPECT_EQ(dialog.GetDlgItemAs<QLineEdit>(1034)->text(), "136 137 206 ");
  // With nothing edited, the stored bytes stay 0x88, even though a typed P gives code 80, as the
  // next check shows.
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_STREQ(dialog.m_command.characters, "\x88\x89\xCE");
  characters->setFocus();
  characters->setCursorPosition(1);
  // Typing P at position 1 inserts code 80 there and leaves the codes on both sides untouched.
  QTest::keyClicks(characters, "P");
  EXPECT_EQ(dialog.GetDlgItemAs<QLineEdit>(1034)->text(), "136 80 137 206 ");
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_STREQ(dialog.m_command.characters, "\x88P\x89\xCE");

  characters->selectAll();
  QTest::keyClick(characters, Qt::Key_C, Qt::ControlModifier);
  // Copy gives the text as shown, not the codes.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("PP+θ"));
  QGuiApplication::clipboard()->setText(QStringLiteral("θ√"));
  QTest::keyClick(characters, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  // Pasting θ√ over the whole selection stores the codes shown as them: 0xCE and 0x86.
  EXPECT_STREQ(dialog.m_command.characters, "\xCE\x86");
  tallix::test::CheckCalcTextEditByHand(characters);
  dialog.EndDialog(IDCANCEL);
}

// The characters field takes the 256 codes a command holds, counted as
// codes (the mean of x is one): a code typed beyond is refused where it is
// typed, never taken and cut later.
TEST_F(CommandListEditor, TheCharactersFieldRefusesA257thCodeAsItIsTyped) {
  CQXEditCmdDlg dialog;
  const std::string given(255, 'A');
  // 255 codes are given, so one more fills the 256 that a command holds.
  dialog.m_command.Set(0, 65, given.c_str(), "X", "Y");
  ASSERT_TRUE(dialog.Create(CQXEditCmdDlg::kTemplateId));
  auto* characters = dialog.GetDlgItemAs<QLineEdit>(1035);
  ASSERT_FALSE(IsCalculatorFont(characters->font()));
  characters->setFocus();
  characters->end(false);
  // Each character is sent as its own key event, so the combining macron arrives after x. The
  // field must join the two into one code, 194, and then refuse B as the 257th.
  for (QChar c : QStringLiteral("x\u0304B"))
    QTest::sendKeyEvent(QTest::Click, characters, Qt::Key_unknown, QString(c), Qt::NoModifier);
  EXPECT_EQ(characters->text(), QString(255, 'A') + QStringLiteral("x\u0304"));
  EXPECT_TRUE(dialog.GetDlgItemAs<QLineEdit>(1034)->text().endsWith(QStringLiteral(" 65 194 ")));
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  // The stored characters are the 255 As followed by 0xC2, which is 194.
  EXPECT_EQ(std::string(dialog.m_command.characters), given + "\xC2");
  dialog.EndDialog(IDCANCEL);
}

TEST_F(CommandListEditor, ANewNumberByteMovesTheCommandAndNextWalksOn) {
  AppWriteProfileInt(kEditCmdList, "Cmd Extended", 1);
  CQXCommandTable table;
  table.SetCommand(0, 1, "a", "", "");
  table.SetCommand(0, 5, "b", "", "");
  CQXEditCmdListDlg dialog(&table);
  ASSERT_TRUE(dialog.Create(CQXEditCmdListDlg::kTemplateId));
  // The first command gets number 3 and Next; the one after its new place
  // is closed with OK.
  int shown = 0;
  // Clicking 1030 opens the edit dialog modally, and click returns only once it closes. This timer
  // acts inside that dialog's loop every 5 ms.
  QTimer script;
  script.setInterval(5);
  QObject::connect(&script, &QTimer::timeout, [&] {
    auto* edit = qobject_cast<CQXEditCmdDlg*>(QApplication::activeModalWidget());
    // Ticks before the edit dialog is up and visible do nothing, so shown counts showings, not
    // ticks.
    if (!edit || !edit->isVisible()) return;
    // After a moves from 1 to 3, it still sorts before 5, so Next opens b. OK then closes that
    // edit dialog.
    if (++shown == 1) {
      edit->GetDlgItemAs<QSpinBox>(1032)->setValue(3);
      click(edit, CQXEditCmdDlg::kNextButton);
    } else {
      EXPECT_STREQ(edit->m_command.characters, "b");
      click(edit, IDOK);
    }
  });
  script.start();
  click(&dialog, 1030);
  // Exactly two showings: the first, which moves a, and the one reached by Next.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(commands(table), (std::vector<std::string>{"0:3:a||", "0:5:b||"}));
  ASSERT_EQ(dialog.GetList()->GetItemCount(), 2);
  EXPECT_EQ(dialog.GetList()->GetItemText(0, 0), "0 3");
  dialog.EndDialog(IDCANCEL);
}

TEST_F(CommandListEditor, OkWritesTableAndTreeInOneFile) {
  CQXCommandTable table;
  table.SetCommand(0, 0x41, "A", "", "");
  // The tree dialog reads and writes this per-model file, so the later reads check what OK wrote.
  const std::string file = TokenListWritePath("CFX-9850G");
  ASSERT_TRUE(WriteTokenListFileWithTree(file.c_str(), table, "FX9850", "CFX-9850G", {{1, "F", 0, true}}));
  // Added after the file is written, so the file holds the old table until OK succeeds.
  table.SetCommand(0xF7, 0xEE, "NEWCMD", "", "");
  CQXEditCmdTreeDlg dialog(table, "FX9850", "CFX-9850G");
  ASSERT_TRUE(dialog.Create(CQXEditCmdTreeDlg::kTemplateId));
  CQXCmdTreeCtrl* tree = dialog.GetTree();
  tree->SelectItem(tree->GetRootItem());
  click(&dialog, 1046);  // the list's first command below the root
  // Wherever the writing fails, the file holds the old table and tree or
  // both new ones.
  for (int writes = 0;; ++writes) {
    ASSERT_LT(writes, 200);
    tallix::cfb::testhooks::failWritesAfter(writes, ENOSPC);
    click(&dialog, IDOK);
    tallix::cfb::testhooks::clearWriteFailures();
    // The modal result is IDOK on every pass, failed write or not.
    EXPECT_EQ(dialog.GetModalResult(), IDOK);
    CQXCommandTable back;
    CQXCommandTreeNodes nodes;
    ASSERT_TRUE(ReadCommandTable(file.c_str(), &back));
    ASSERT_TRUE(ReadCommandTree(file.c_str(), &nodes));
    const bool written = back.FindCommand(0xF7, 0xEE) != nullptr;
    // The new command and the second node must appear together: one without the other fails here.
    ASSERT_EQ(nodes.size(), written ? 2u : 1u) << "after " << writes << " writes";
    if (written) break;
  }
}

TEST_F(CommandListEditor, TreeLabelsKeepTheirBytesThroughFontPasteRenameMoveAlignAndOk) {
  // Codes another font shows as symbols or as other characters.
  const std::string symbols = "\x86\xD0\x0E\xCE\x99\x9F\x10\x11\x12", others = "\x89\xA8\xA9\xB9\xCD";
  CQXCommandTable table;
  table.SetCommand(0xF7, 0x01, others.c_str(), "", "");
  const CQXCommandTreeNodes nodes = {{1, symbols, 0, true}, {2, others, MakeCommandValue(0xF7, 0x01), false}};
  const std::string file = TokenListWritePath("CFX-9850G");
  ASSERT_TRUE(WriteTokenListFileWithTree(file.c_str(), table, "FX9850", "CFX-9850G", nodes));
  CQXEditCmdTreeDlg dialog(table, "FX9850", "CFX-9850G");
  ASSERT_TRUE(dialog.Create(CQXEditCmdTreeDlg::kTemplateId));
  CQXCmdTreeCtrl* tree = dialog.GetTree();
  // The application font is not a calculator font, so the label bytes are shown as other
  // characters and must still be kept.
  tree->SetLabelFont(QApplication::font());  // what the Font button does
  ASSERT_FALSE(IsCalculatorFont(tree->GetTreeWidget()->font()));

  // The folder is copied and then pasted at the root. The pasted copy is renamed by typing x after
  // its label.
  tree->SelectItem(tree->GetChildItem(tree->GetRootItem()));
  ASSERT_TRUE(tree->Copy());
  tree->SelectItem(tree->GetRootItem());
  ASSERT_TRUE(tree->Paste());
  // The pasted folder, renamed by typing after its label.
  QLineEdit* edit = tree->EditLabel();
  ASSERT_NE(edit, nullptr);
  edit->end(false);
  QTest::keyClicks(edit, "x");
  QTest::keyClick(edit, Qt::Key_Return);
  // Return ends the edit after events are processed, so the check waits until the edit control is
  // gone.
  QTRY_VERIFY(!tree->GetEditControl());
  ASSERT_TRUE(tree->Move(0));
  ASSERT_TRUE(tree->AlignWithTable(table));
  click(&dialog, IDOK);

  CQXCommandTreeNodes back;
  ASSERT_TRUE(ReadCommandTree(file.c_str(), &back));
  // Every label keeps its bytes, and only the appended x differs. After the move, the renamed copy
  // and its command come before the original folder.
  EXPECT_EQ(back, (CQXCommandTreeNodes{{1, symbols + "x", 0, true}, nodes[1], nodes[0], nodes[1]}));
}

// A new folder's label and a renamed one start selected whole: what the
// user types replaces them.
TEST_F(CommandListEditor, TypingIntoALabelEditReplacesTheLabel) {
  CQXCommandTable table;
  const std::string file = TokenListWritePath("CFX-9850G");
  ASSERT_TRUE(WriteTokenListFileWithTree(file.c_str(), table, "FX9850", "CFX-9850G", {{1, "Old", 0, true}}));
  CQXEditCmdTreeDlg dialog(table, "FX9850", "CFX-9850G");
  ASSERT_TRUE(dialog.Create(CQXEditCmdTreeDlg::kTemplateId));
  dialog.show();
  CQXCmdTreeCtrl* tree = dialog.GetTree();
  const auto typeLabel = [tree](UINT command, const char* text) {
    // From the result below, 23001 adds a folder under the selection and 23002 renames the
    // selected folder. Both reach the tree's parent dialog as WM_COMMAND.
    static_cast<CWnd*>(tree->GetParent())->SendMessage(WM_COMMAND, command);
    QCoreApplication::processEvents();  // as the dialog's loop runs before the first key
    QLineEdit* edit = tree->GetEditControl();
    // A failed ASSERT here returns only from the lambda.
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!tree->GetEditControl());
  };
  tree->SelectItem(tree->GetRootItem());
  typeLabel(23001, "MesCmd");
  tree->SelectItem(tree->GetChildItem(tree->GetRootItem()));
  typeLabel(23002, "Neu");
  // Old, renamed to Neu, comes first, and the new folder MesCmd comes after it.
  EXPECT_EQ(tree->GetCommandNodes(), (CQXCommandTreeNodes{{1, "Neu", 0, true}, {1, "MesCmd", 0, true}}));
  dialog.EndDialog(IDCANCEL);
}

// The tree dialog over a tree of one folder, its label edit started as the
// Rename command starts it.
struct FolderRename {
  explicit FolderRename(const std::string& label) {
    const std::string file = TokenListWritePath("CFX-9850G");
    // EXPECT rather than ASSERT, because fatal gtest assertions need a void function and a
    // constructor cannot use them. edit may stay null, and each test checks it.
    EXPECT_TRUE(WriteTokenListFileWithTree(file.c_str(), table, "FX9850", "CFX-9850G", {{1, label, 0, true}}));
    EXPECT_TRUE(dialog.Create(CQXEditCmdTreeDlg::kTemplateId));
    dialog.show();
    tree = dialog.GetTree();
    tree->SelectItem(tree->GetChildItem(tree->GetRootItem()));
    static_cast<CWnd*>(tree->GetParent())->SendMessage(WM_COMMAND, 23002);
    QCoreApplication::processEvents();  // as the dialog's loop runs before the first key
    edit = tree->GetEditControl();
  }
  // Closing the dialog here ends it even when a test stops early.
  ~FolderRename() { dialog.EndDialog(IDCANCEL); }

  CQXCommandTable table;
  // Declared after table, so table is built first and exists before the dialog is given it.
  CQXEditCmdTreeDlg dialog{table, "FX9850", "CFX-9850G"};
  CQXCmdTreeCtrl* tree = nullptr;
  QLineEdit* edit = nullptr;
};

// A folder's label takes at most 128 codes: the 129th is refused where it
// is typed.
TEST_F(CommandListEditor, ALabelEditRefusesA129thCodeAsItIsTyped) {
  FolderRename rename("Old");
  ASSERT_NE(rename.edit, nullptr);
  QTest::keyClicks(rename.edit, QString(128, 'L') + "M");
  // 128 Ls fill the edit, and M is refused as it is typed.
  EXPECT_EQ(rename.edit->text(), QString(128, 'L'));
  QTest::keyClick(rename.edit, Qt::Key_Return);
  QTRY_VERIFY(!rename.tree->GetEditControl());
  EXPECT_EQ(rename.tree->GetCommandNodes(), (CQXCommandTreeNodes{{1, std::string(128, 'L'), 0, true}}));
}

// A label longer than an edit takes (a file may hold 1023 bytes) is never
// cut by an edit: the user can shorten it.
TEST_F(CommandListEditor, ALongerLabelIsShortenedByItsEditNeverCut) {
  FolderRename rename(std::string(200, 'L'));
  ASSERT_NE(rename.edit, nullptr);
  rename.edit->end(false);
  QTest::keyClick(rename.edit, Qt::Key_Backspace);
  QTest::keyClicks(rename.edit, "MN");
  // The edit takes the label's own 200 codes. After Backspace, M brings it back to 200 and N is
  // refused.
  EXPECT_EQ(rename.edit->text(), QString(199, 'L') + "M");
  QTest::keyClick(rename.edit, Qt::Key_Return);
  QTRY_VERIFY(!rename.tree->GetEditControl());
  EXPECT_EQ(rename.tree->GetCommandNodes(), (CQXCommandTreeNodes{{1, std::string(199, 'L') + "M", 0, true}}));
}

TEST_F(CommandListEditor, ToolBarButtonsWorkTheTreeAndFollowItsSelection) {
  CQXCommandTable table;
  table.SetCommand(0, 0x41, "A", "", "");
  const CQXCommandTreeNodes nodes = {{1, "F", 0, true}, {2, "A", MakeCommandValue(0, 0x41), false}, {1, "G", 0, true}};
  const std::string file = TokenListWritePath("CFX-9850G");
  ASSERT_TRUE(WriteTokenListFileWithTree(file.c_str(), table, "FX9850", "CFX-9850G", nodes));
  CommandHost host;
  CQXCommandTreeNodes after;
  // The dialog runs modally inside host.Run. whenModal acts once it is shown, and EndDialog lets
  // DoModal return.
  host.run = [&] {
    CQXEditCmdTreeDlg dialog(table, "FX9850", "CFX-9850G");
    tallix::test::whenModal<CQXEditCmdTreeDlg>([&](CQXEditCmdTreeDlg* shown) {
      CQXCmdTreeCtrl* tree = shown->GetTree();
      CToolBar* bar = shown->GetToolBar();
      const auto button = [bar](UINT id) { return bar->GetButton(bar->CommandToIndex(id)); };
      std::vector<HTREEITEM> items;
      // items is in node order: F, its command A, then G.
      tree->GetCommandNodes(&items);
      tree->SelectItem(items[1]);  // a command: no rename, no new folder inside
      EXPECT_FALSE(button(23002)->isEnabled());
      EXPECT_FALSE(button(23001)->isEnabled());
      tree->SelectItem(items[0]);
      EXPECT_TRUE(button(23002)->isEnabled());
      // F is first, so 23007 is off. After 23008 moves F below G, F is last, so 23007 is on and
      // 23008 is off.
      EXPECT_FALSE(button(23007)->isEnabled());
      button(23008)->trigger();  // F below G
      EXPECT_TRUE(button(23007)->isEnabled());
      EXPECT_FALSE(button(23008)->isEnabled());
      button(23004)->trigger();
      EXPECT_TRUE(button(23005)->isEnabled());
      button(23006)->trigger();
      // The nodes are read before EndDialog, while the tree still exists. Only G is left, so
      // buttons 23004 and 23006 acted on F and its command.
      after = tree->GetCommandNodes();
      shown->EndDialog(IDCANCEL);
    });
    dialog.DoModal();
  };
  host.Run();
  EXPECT_EQ(after, CQXCommandTreeNodes{nodes[2]});
}

TEST_F(CommandListEditor, UserListTakesCommandsOfTheTreeOnly) {
  CQXCommandTable table;
  ASSERT_TRUE(ReadCommandTable(TokenListReadPath("CFX-9850G").c_str(), &table));
  // The saved list starts with command (0,1), which the dialog shows on opening.
  SaveUserCmdList(std::vector<DWORD>{MakeCommandValue(0, 1)});
  const auto run = [&](int button) {
    CQXUserCmdListDlg dialog(&table, "CFX-9850G");
    EXPECT_TRUE(dialog.Create(CQXUserCmdListDlg::kTemplateId));
    CQXCmdTreeCtrl* tree = dialog.GetTree();
    CQXCmdListCtrl* list = dialog.GetList();
    EXPECT_EQ(list->GetCommandValues(), std::vector<DWORD>{MakeCommandValue(0, 1)});
    // A folder is not added; the first command of the first folder is, after
    // the selected row.
    const HTREEITEM folder = tree->GetChildItem(tree->GetRootItem());
    tree->SelectItem(folder);
    // With a folder selected, 1064 adds nothing: the list still has one row.
    click(&dialog, 1064);
    EXPECT_EQ(list->GetItemCount(), 1);
    HTREEITEM command = tree->GetChildItem(folder);
    while (command && !TreeItemIsLeaf(*tree, command)) command = tree->GetChildItem(command);
    EXPECT_NE(command, nullptr);
    tree->SelectItem(command);
    // Row 0 is selected, so the new command goes after it, at index 1, and becomes the selection.
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    click(&dialog, 1064);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(GetFirstSelectedItem(list), 1);
    // The row's item data is the tree item's data, the command value.
    EXPECT_EQ(DWORD(list->GetItemData(1)), DWORD(tree->GetItemData(command)));
    // Deleting the last row selects the one before it.
    click(&dialog, 1047);
    click(&dialog, 1047);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(GetFirstSelectedItem(list), -1);
    click(&dialog, button);
  };
  // Cancel leaves the saved list as it was, while OK saves the empty one.
  run(IDCANCEL);
  EXPECT_EQ(LoadUserCmdList(table), std::vector<DWORD>{MakeCommandValue(0, 1)});
  run(IDOK);
  EXPECT_TRUE(LoadUserCmdList(table).empty());
}

// Kept up for a look with TALLIX_SHOW_MS.
TEST_F(CommandListEditor, Show) {
  const int ms = qEnvironmentVariableIntValue("TALLIX_SHOW_MS");
  // The test runs only when TALLIX_SHOW_MS is positive, and the value is how long the dialog stays
  // up. TALLIX_SHOW_DIALOG picks template 523, 551 or 552, and any other value picks 550.
  if (ms <= 0) GTEST_SKIP();
  AppWriteProfileInt(kEditCmdList, "Cmd Extended", 1);
  AppWriteProfileInt(kEditCmdList, "Cmd List Export", 1);
  CQXCommandTable table;
  ASSERT_TRUE(ReadCommandTable(TokenListReadPath("CFX-9850G").c_str(), &table));
  const int which = qEnvironmentVariableIntValue("TALLIX_SHOW_DIALOG");
  if (which == 523) {
    CQXUserCmdListDlg dialog(&table, "CFX-9850G");
    ASSERT_TRUE(dialog.Create(523));
    QTest::qWait(ms);
  } else if (which == 551) {
    CQXEditCmdListDlg dialog(&table);
    ASSERT_TRUE(dialog.Create(551));
    QTest::qWait(ms);
  } else if (which == 552) {
    CQXEditCmdDlg dialog;
    dialog.m_command.Set(247, 16, "Locate ", "Locate", "Affiche un texte");
    ASSERT_TRUE(dialog.Create(552));
    QTest::qWait(ms);
  } else {
    CQXEditCmdTreeDlg dialog(table, "FX9850", "CFX-9850G");
    ASSERT_TRUE(dialog.Create(550));
    QTest::qWait(ms);
  }
}

TEST_F(CommandListEditor, AWriteProtectedCopyDisablesOk) {
  const std::string copy = TokenListWritePath("CFX-9850G");
  ASSERT_TRUE(QFile::copy(env.programFile("QXToken.tok"), QFile::decodeName(copy.c_str())));
  // Read bits only: with no write bit for anyone, the copy cannot be written through its
  // permissions.
  ASSERT_TRUE(QFile::setPermissions(QFile::decodeName(copy.c_str()), QFile::ReadOwner | QFile::ReadGroup));
  CQXCommandTable table;
  CQXEditCmdTreeDlg dialog(table, "FX9850", "CFX-9850G");
  ASSERT_TRUE(dialog.Create(CQXEditCmdTreeDlg::kTemplateId));
  // Creating the dialog shows message 10573 with the copy's path once, and OK stays disabled.
  EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::FormatMessage(10573, QFile::decodeName(copy.c_str()))});
  EXPECT_FALSE(dialog.GetDlgItem(IDOK)->isEnabled());
  dialog.EndDialog(IDCANCEL);
}
