// The application object: recent files, the command line, shell commands,
// and the document base's save that goes through it.
#include "platform/CmdUI.h"
#include "platform/CommandLineInfo.h"
#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/Profile.h"
#include "platform/WinApp.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tallix::test::TestEnvironment;

namespace {

QStringList recentMenuEntries(CFrameWnd& frame) {
  QMenu* file = frame.GetMenuBar()->actions().first()->menu();
  file->popup(QPoint(0, 0));
  QStringList entries;
  for (QAction* a : file->actions())
    if (a->isVisible() && CommandIdOf(a) >= ID_FILE_MRU_FILE1 && CommandIdOf(a) <= ID_FILE_MRU_FILE16)
      entries << QStringLiteral("%1 %2").arg(CommandIdOf(a)).arg(a->text());
  file->hide();
  return entries;
}

TEST(WinApp, FourRecentFilesShowInOrderAndComeBackWithTheNextApplication) {
  TestEnvironment env(TestEnvironment::WithLanguageLibrary);
  {
    CWinApp app;
    app.LoadStdProfileSettings(4);
    for (const char* name : {"/d/a.qxd", "/d/b.qxd", "/d/c.qxd", "/d/d.qxd", "/d/e.qxd", "/d/c.qxd"})
      app.AddToRecentFileList(QString::fromLatin1(name));
    EXPECT_EQ(app.GetRecentFileList(), (QStringList{"/d/c.qxd", "/d/e.qxd", "/d/d.qxd", "/d/b.qxd"}));
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(128));
    app.m_pMainWnd = frame;
    EXPECT_EQ(recentMenuEntries(*frame), (QStringList{"57616 &1 /d/c.qxd", "57617 &2 /d/e.qxd", "57618 &3 /d/d.qxd",
                                                      "57619 &4 /d/b.qxd"}));
    // A recent file that no longer opens leaves the list.
    frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(app.GetRecentFileList().size(), 3);
    EXPECT_EQ(recentMenuEntries(*frame).size(), 3);
    app.ExitInstance();
    frame->DestroyWindow();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CWinApp next;
  next.LoadStdProfileSettings(4);
  EXPECT_EQ(next.GetRecentFileList(), (QStringList{"/d/c.qxd", "/d/d.qxd", "/d/b.qxd"}));
}

// Records what a recent-file entry opens.
class OpeningApp : public CWinApp {
 public:
  CDocument* OpenDocumentFile(const QString& path) override {
    opened << path;
    return nullptr;
  }
  QStringList opened;
};

// A recent file shows short in the menu, so that no path makes it wider than
// the screen; its entry opens the whole path.
TEST(WinApp, RecentFilesShowAShortFormAndOpenTheWholePath) {
  const QString longName = QString(60, QLatin1Char('n')) + QStringLiteral(".qxd");
  const std::pair<QString, QString> cases[] = {
      // Fits whole, up to 30 characters.
      {QStringLiteral("/d/a.qxd"), QStringLiteral("/d/a.qxd")},
      {QStringLiteral("/home/jean/calculs/ab/doc.qxd"), QStringLiteral("/home/jean/calculs/ab/doc.qxd")},
      // The root, "...", the last folders that fit, the name.
      {QStringLiteral("/home/jean/Documents/calculs/doc.qxd"), QStringLiteral("/.../Documents/calculs/doc.qxd")},
      {QStringLiteral("/home/jean/Documents/long folder name/calculs/doc.qxd"), QStringLiteral("/.../calculs/doc.qxd")},
      {QStringLiteral("/a/b/a folder longer than thirty characters/doc.qxd"), QStringLiteral("/.../doc.qxd")},
      // The name is always whole, however long.
      {QStringLiteral("/home/jean/") + longName, QStringLiteral("/.../") + longName},
      // Nothing to leave out: a file in the root, a bare name.
      {QStringLiteral("/") + longName, QStringLiteral("/") + longName},
      {longName, longName},
      // A path that does not start at the root keeps its start as it is written.
      {QStringLiteral("jean/Documents/calculs/ab/doc.qxd"), QStringLiteral(".../calculs/ab/doc.qxd")},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(ShortRecentFileName(path).toStdString(), shown.toStdString());

  TestEnvironment env(TestEnvironment::WithLanguageLibrary);
  OpeningApp app;
  app.LoadStdProfileSettings(4);
  const QString deep = QStringLiteral("/home/jean/Documents/long folder name/calculs/doc & co.qxd");
  app.AddToRecentFileList(deep);
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->LoadFrame(128));
  app.m_pMainWnd = frame;
  EXPECT_EQ(recentMenuEntries(*frame), QStringList{QStringLiteral("57616 &1 /.../calculs/doc && co.qxd")});
  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1);
  EXPECT_EQ(app.opened, QStringList{deep});
  frame->DestroyWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts the names a save asks for, and cancels each.
class PromptingApp : public CWinApp {
 public:
  BOOL DoPromptFileName(QString&, UINT, DWORD, BOOL, CDocTemplate*) override {
    ++prompts;
    return FALSE;
  }
  int prompts = 0;
};

// Save never goes into a file that has become write-protected: without any
// write permission bit, it is so for every user, also one who may write
// anything. Another name is asked for, as for a document without a file.
TEST(WinApp, SaveAsksForAnotherNameWhenTheFileIsWriteProtected) {
  TestEnvironment env;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.qxd"));
  ASSERT_TRUE(tallix::test::writeFileContents(path, "old"));
  PromptingApp app;
  CDocument doc;
  doc.SetPathName(path, FALSE);
  EXPECT_TRUE(doc.DoFileSave());
  EXPECT_EQ(app.prompts, 0);
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  EXPECT_FALSE(doc.DoFileSave());
  EXPECT_EQ(app.prompts, 1);
}

CCommandLineInfo parse(QStringList args) {
  args.prepend(QStringLiteral("qxlwin32"));
  CCommandLineInfo info;
  info.ParseArguments(args);
  return info;
}

TEST(WinApp, CommandLinesAreParsed) {
  EXPECT_EQ(parse({}).m_nShellCommand, CCommandLineInfo::FileNew);
  const auto open = parse({"/home/u/Mes documents/a.qxd"});
  EXPECT_EQ(open.m_nShellCommand, CCommandLineInfo::FileOpen);
  EXPECT_EQ(open.m_strFileName, QStringLiteral("/home/u/Mes documents/a.qxd"));
  const auto print = parse({"/P", "a.qxd"});
  EXPECT_EQ(print.m_nShellCommand, CCommandLineInfo::FilePrint);
  EXPECT_EQ(print.m_strFileName, QStringLiteral("a.qxd"));
  const auto printTo = parse({"-pt", "a.qxd", "Laser", "drv", "lpt1"});
  EXPECT_EQ(printTo.m_nShellCommand, CCommandLineInfo::FilePrintTo);
  EXPECT_EQ(printTo.m_strPrinterName, QStringLiteral("Laser"));
  EXPECT_EQ(printTo.m_strDriverName, QStringLiteral("drv"));
  EXPECT_EQ(printTo.m_strPortName, QStringLiteral("lpt1"));
  EXPECT_EQ(parse({"/dde"}).m_nShellCommand, CCommandLineInfo::FileDDE);
  EXPECT_EQ(parse({"/UnregServer"}).m_nShellCommand, CCommandLineInfo::AppUnregister);
  const auto embedded = parse({"-Unregister", "-Embedding"});
  EXPECT_EQ(embedded.m_nShellCommand, CCommandLineInfo::AppUnregister);
  EXPECT_TRUE(embedded.m_bRunEmbedded);
  EXPECT_FALSE(embedded.m_bShowSplash);
  EXPECT_TRUE(parse({"/automation"}).m_bRunAutomated);
}

TEST(WinApp, UnregisterRemovesTheProfileSaysSoUnlessEmbeddedAndKeepsTheListUnsaved) {
  TestEnvironment env;
  tallix::test::MessageLog log;
  CWinApp app;
  app.LoadStdProfileSettings(4);
  app.AddToRecentFileList(QStringLiteral("/d/a.qxd"));
  tallix::openProfile().setValue(QStringLiteral("Settings/Toolbar"), 0);
  CCommandLineInfo info = parse({"/unregister"});
  EXPECT_FALSE(app.ProcessShellCommand(info));
  ASSERT_EQ(log.shown.size(), 1u);
  app.ExitInstance();
  EXPECT_TRUE(tallix::openProfile().allKeys().isEmpty());
  CCommandLineInfo quiet = parse({"/unregister", "/embedding"});
  EXPECT_FALSE(app.ProcessShellCommand(quiet));
  EXPECT_EQ(log.shown.size(), 1u);
}

}  // namespace
