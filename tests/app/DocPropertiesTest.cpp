// File > Propriétés: the five texts of the summary information, the
// document's modified flag, and what an outside reader finds after Save.
#include "app/DocManagerEx.h"
#include "app/QXDoc.h"
#include "app/QXDocProperties.h"
#include "app/QXSingleDocTemplate.h"
#include "app/QXTreeView.h"
#include "platform/FrameWnd.h"
#include "platform/LanguageLibrary.h"
#include "platform/WinApp.h"
#include "services/QXSummaryInfo.h"
#include "tests/support/FileDialogScript.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace tallix::test;

namespace {

// Types `text` into a line or multi-line edit, emptied first: a key for each
// character ('\n' as Enter).
void typeText(QWidget* control, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) line->clear();
  else qobject_cast<QPlainTextEdit*>(control)->clear();
  for (char32_t ch : text.toUcs4()) {
    if (ch == U'\n') QTest::keyClick(control, Qt::Key_Return);
    else QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString::fromUcs4(&ch, 1), Qt::NoModifier);
  }
}

class DocProperties : public ::testing::Test {
 protected:
  DocProperties() {
    app.m_pDocManager = std::make_unique<CDocManagerEx>();
    app.AddDocTemplate(new CQXSingleDocTemplate(128, 128, 135, RUNTIME_CLASS(CQXDoc), RUNTIME_CLASS(CFrameWnd),
                                                RUNTIME_CLASS(CQXTreeView)));
    app.OnFileNew();
    doc = qobject_cast<CQXDoc*>(app.m_pDocManager->GetDocTemplates().front()->GetDocuments().at(0));
  }
  ~DocProperties() override {
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    app.m_pDocManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Runs File > Propriétés: `texts` typed into the controls (by id), then
  // the button. FALSE when the dialog stayed after it (Annuler closes it
  // then).
  bool runProperties(const std::map<int, QString>& texts, int button) {
    bool closed = false;
    whenModal<CQXDocPropertiesSheet>([&](CQXDocPropertiesSheet* sheet) {
      EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Propriétés fichier"));
      EXPECT_EQ(sheet->findChildren<QPushButton*>().size(), 2);  // OK, Annuler
      for (const auto& [id, text] : texts) typeText(sheet->m_page.GetDlgItem(id), text);
      QTest::mouseClick(sheet->GetDlgItemAs<QPushButton>(button), Qt::LeftButton);
      closed = !sheet->isVisible();
      if (!closed) QTest::mouseClick(sheet->GetDlgItemAs<QPushButton>(IDCANCEL), Qt::LeftButton);
    });
    EXPECT_TRUE(doc->OnCmdMsg(22000, CN_COMMAND, nullptr, nullptr));
    return closed;
  }
  std::string title() {
    std::string text;
    doc->GetSummaryInfo()->GetTitle(&text);
    return text;
  }

  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  MessageLog messages;
  CWinApp app;
  QTemporaryDir dir;
  CQXDoc* doc = nullptr;
};

TEST_F(DocProperties, CancelKeepsEverythingAndOkMarksTheDocumentModified) {
  ASSERT_TRUE(doc);
  doc->GetSummaryInfo()->SetTitle("Ancien");
  doc->SetModifiedFlag(FALSE);
  runProperties({{1064, QStringLiteral("Nouveau")}}, IDCANCEL);
  EXPECT_EQ(title(), "Ancien");
  EXPECT_FALSE(doc->IsModified());
  // OK without a change still marks the document.
  runProperties({}, IDOK);
  EXPECT_EQ(title(), "Ancien");
  EXPECT_TRUE(doc->IsModified());
}

// The file's texts are Windows-1252: OK with a character it has no byte
// for names it and leaves the dialog open on that text; nothing is changed.
TEST_F(DocProperties, OkRefusesWhatTheFileCannotKeepAndNamesIt) {
  ASSERT_TRUE(doc);
  doc->GetSummaryInfo()->SetTitle("Ancien");
  doc->SetModifiedFlag(FALSE);
  std::vector<bool> refused;  // still shown, the focus on the text refused
  whenModal<CQXDocPropertiesSheet>([&](CQXDocPropertiesSheet* sheet) {
    QWidget* title = sheet->m_page.GetDlgItem(1064);
    QWidget* comments = sheet->m_page.GetDlgItem(1014);
    auto* ok = sheet->GetDlgItemAs<QPushButton>(IDOK);
    typeText(title, QString::fromUtf8("Tést 漢 😀 … € 漢"));
    QTest::mouseClick(ok, Qt::LeftButton);
    refused.push_back(sheet->isVisible() && sheet->focusWidget() == title);
    typeText(title, QString::fromUtf8("Tést … €"));
    typeText(comments, QString::fromUtf8("ligne 1\nligne 2 ☃"));
    QTest::mouseClick(ok, Qt::LeftButton);
    refused.push_back(sheet->isVisible() && sheet->focusWidget() == comments);
    typeText(comments, QStringLiteral("ligne 1\nligne 2"));
    if (sheet->isVisible()) QTest::mouseClick(ok, Qt::LeftButton);
  });
  ASSERT_TRUE(doc->OnCmdMsg(22000, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(messages.texts(), (std::vector<QString>{CLanguageLibrary::FormatMessage(10517, QString::fromUtf8("漢 😀")),
                                                    CLanguageLibrary::FormatMessage(10517, QString::fromUtf8("☃"))}));
  EXPECT_EQ(refused, (std::vector<bool>{true, true}));
  EXPECT_EQ(title(), "T\xE9st \x85 \x80");
  std::string comments;
  doc->GetSummaryInfo()->GetComments(&comments);
  EXPECT_EQ(comments, "ligne 1\r\nligne 2");
  EXPECT_TRUE(doc->IsModified());
}

// Windows-1252 holds the no-break space (0xA0): in the comments, shown and
// given back by OK untouched, and typed beside a line break, it stays one.
TEST_F(DocProperties, ANoBreakSpaceInTheCommentsIsKept) {
  ASSERT_TRUE(doc);
  doc->GetSummaryInfo()->SetComments("a\xA0" "b");
  runProperties({}, IDOK);
  std::string comments;
  doc->GetSummaryInfo()->GetComments(&comments);
  EXPECT_EQ(comments, "a\xA0" "b");
  runProperties({{1014, QString::fromUtf8("c\u00A0\nd")}}, IDOK);
  doc->GetSummaryInfo()->GetComments(&comments);
  EXPECT_EQ(comments, "c\xA0\r\nd");
  EXPECT_TRUE(messages.texts().empty());
}

// A letter typed as its base and a combining accent, as some input methods
// and pastes give it, is the letter Windows-1252 holds; an accent that makes
// no letter of the page with its base is named with its base, as it shows.
TEST_F(DocProperties, ADecomposedAccentIsKeptAsItsLetter) {
  ASSERT_TRUE(doc);
  EXPECT_TRUE(runProperties({{1064, QString::fromUtf8("Cafe\u0301")}}, IDOK));
  EXPECT_EQ(title(), "Caf\xE9");
  EXPECT_TRUE(messages.texts().empty());
  EXPECT_FALSE(runProperties({{1064, QString::fromUtf8("q\u0301 e\u0301")}}, IDOK));
  EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::FormatMessage(10517, QString::fromUtf8("q\u0301"))});
}

TEST_F(DocProperties, TheTextsReachTheFileAtTheNextSave) {
  ASSERT_TRUE(doc);
  runProperties({{1064, QStringLiteral("Titre")},
                 {1011, QStringLiteral("Thème")},
                 {1012, QStringLiteral("Auteur")},
                 {1013, QStringLiteral("mots")},
                 {1014, QStringLiteral("ligne 1\nligne 2")}},
                IDOK);
  const QString path = dir.filePath(QStringLiteral("props.qxd"));
  FileDialogScript script;
  script.actions.push_back([&](CFileDialog& d) { chooseFile(d, path); });
  doc->OnFileSave(ID_FILE_SAVE_AS);
  ASSERT_FALSE(doc->IsModified());
  ASSERT_TRUE(doc->OnNewDocument());  // lets the file go

  QProcess peer;
  peer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SUMMARY_PEER_SCRIPT), path});
  ASSERT_TRUE(peer.waitForFinished(60000));
  ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().constData();
  std::map<std::string, QByteArray> meta;
  for (const QByteArray& line : peer.readAllStandardOutput().split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) meta[line.left(eq).toStdString()] = QByteArray::fromHex(line.mid(eq + 1));
  }
  EXPECT_EQ(meta["title"], "Titre");
  EXPECT_EQ(meta["subject"], "Th\xE8me");  // Windows-1252
  EXPECT_EQ(meta["author"], "Auteur");
  EXPECT_EQ(meta["keywords"], "mots");
  EXPECT_EQ(meta["comments"], "ligne 1\r\nligne 2");
}

}  // namespace
