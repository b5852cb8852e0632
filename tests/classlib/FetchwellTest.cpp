// The download library itself, against a local HTTP server.
#include "classlib/FetchwellLibrary.h"
#include "classlib/InternetShortcut.h"
#include "platform/SaveFileDialog.h"
#include "platform/ShellOpen.h"
#include "tests/classlib/LocalHttpServer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FakeMainFrameServices.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using tallix::test::LocalHttpServer;
using tallix::test::TestEnvironment;

namespace {

// Answers the library's own modal windows: message boxes are recorded and
// closed; the progress dialog is handed to `onProgress`.
class ModalWatcher {
 public:
  // The timer polls every 10 ms because the library's modal windows run their own event loops
  // inside DownloadFile; the timer still fires from within those loops, so it can answer a window
  // while that call has not yet returned.
  ModalWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(10);
  }
  QStringList messages;
  bool progressSeen = false;
  std::function<void(QDialog*)> onProgress;

 private:
  // Only the topmost modal widget is examined on each tick. The QMessageBox test comes first
  // because a QMessageBox is itself a QDialog and would otherwise be counted as the progress
  // window.
  void look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      box->done(QMessageBox::Ok);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      // Any other modal dialog is taken as the progress window, and onProgress runs again on every
      // tick while it stays up, so a callback that must act once needs its own guard.
      progressSeen = true;
      if (onProgress) onProgress(dialog);
    }
  }
  QTimer timer_;
};

class FetchwellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no proxy, requests go straight to the local server.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // The library and its language file are copied from the build into the test environment before
    // any test downloads.
    ASSERT_TRUE(env_.copyFromBuild(QStringLiteral("libFetchwell.so")));
    ASSERT_TRUE(env_.copyFromBuild(QStringLiteral("Fetchwell.lng")));
    target_ = env_.dataFile("download.bin");
  }

  // Turns DownloadFile's BOOL into 0 on success and 1 on failure. The third argument is passed as
  // null.
  int download(const QString& url) {
    const QByteArray path = QFile::encodeName(target_);
    return library_.DownloadFile(url.toUtf8().constData(), path.constData(), nullptr) ? 0 : 1;
  }
  // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
  // make the comparisons below fail.
  QStringList dataFiles() const { return QDir(env_.dataDir()).entryList(QDir::Files | QDir::Hidden); }

  TestEnvironment env_{TestEnvironment::WithLanguageLibrary};
  LocalHttpServer server_;
  ModalWatcher watcher_;
  CFetchwellLibrary library_;
  QString target_;
};

TEST_F(FetchwellTest, ServiceTypeFromTheAddressAlone) {
  // An expected 0 means GetServiceType must return false, and the type is then not checked. The
  // cases show the extension deciding between 1 and 2, regardless of letter case or a query, and
  // show file, bare-path, javascript, empty and host-less addresses refused.
  const std::pair<const char*, int> cases[] = {
      {"http://h.example/f.zip", 1},        {"https://h.example/a/setup.EXE?x=1", 1},
      {"http://h.example/index.html", 2},   {"http://h.example/page.PHP", 2},
      {"http://h.example/dir/", 2},         {"http://h.example", 2},
      {"ftp://h.example/f.zip", 2},         {"mailto:a@h.example", 2},
      {"file:///bin/sh", 0},                {"/bin/sh", 0},
      {"javascript:alert(1)", 0},           {"", 0},
      {"http:///f.zip", 0}};
  for (const auto& [url, expected] : cases) {
    // Starts at -1, so an out value the call never wrote would show as a mismatch.
    int type = -1;
    EXPECT_EQ(library_.GetServiceType(url, &type), expected != 0) << url;
    if (expected) {
      EXPECT_EQ(type, expected) << url;
    }
  }
}

TEST_F(FetchwellTest, BodyArrivesByteForByteAlsoAfterARedirect) {
  // An existing "old" file must end up wholly replaced by the body.
  ASSERT_TRUE(tallix::test::writeFileContents(target_, "old"));
  EXPECT_EQ(download(server_.url("/big.bin")), 0);
  EXPECT_EQ(tallix::test::fileContents(target_), LocalHttpServer::bigBody());
  QFile::remove(target_);
  // The second download has no file at the target and goes through the server's redirect.
  EXPECT_EQ(download(server_.url("/moved.bin")), 0);
  EXPECT_EQ(tallix::test::fileContents(target_), LocalHttpServer::bigBody());
  EXPECT_TRUE(watcher_.progressSeen);
  EXPECT_TRUE(watcher_.messages.isEmpty());
  // Only the target remains, so neither download left a temporary file behind.
  EXPECT_EQ(dataFiles(), QStringList{"download.bin"});
}

TEST_F(FetchwellTest, FailuresKeepTheOldFileAndLeaveNoTemporaryFile) {
  ASSERT_TRUE(tallix::test::writeFileContents(target_, "old"));
  EXPECT_NE(download(server_.url("/missing.bin")), 0);
  // Listening on port 0 gets a free port; closing it at once means a connection there should be
  // refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  EXPECT_NE(download(QStringLiteral("http://127.0.0.1:%1/f.zip").arg(port)), 0);
  EXPECT_EQ(tallix::test::fileContents(target_), "old");
  EXPECT_EQ(dataFiles(), QStringList{"download.bin"});
  // There is one message per failure, in order: the first names the whole address, the second only
  // the host.
  ASSERT_EQ(watcher_.messages.size(), 2);
  EXPECT_EQ(watcher_.messages[0],
            QStringLiteral("Une erreur est survenue lors de la tentative de téléchargement du fichier %1.")
                .arg(server_.url("/missing.bin")));
  EXPECT_EQ(watcher_.messages[1], QStringLiteral("Une erreur est survenue lors de la connexion au serveur 127.0.0.1."));
}

TEST_F(FetchwellTest, ADiskThatFillsKeepsTheOldFile) {
  ASSERT_TRUE(tallix::test::writeFileContents(target_, "old"));
  // The bytes find no room, whether they go out as they come or only when
  // the file is put in place.
  for (const char* name : {"/big.bin", "/small.bin"}) {
    // The limit is scoped to one iteration, so it is lifted again before the checks after the loop
    // read the file.
    tallix::test::FileSizeLimit full(2);
    EXPECT_NE(download(server_.url(name)), 0) << name;
  }
  EXPECT_EQ(tallix::test::fileContents(target_), "old");
  EXPECT_EQ(dataFiles(), QStringList{"download.bin"});
  // Each of the two failed downloads reports one message.
  EXPECT_EQ(watcher_.messages.size(), 2);
}

// A download written where something stands treats it as every whole-file
// write does: a FIFO is left alone (and never opened) and the user told, a
// dangling link and a chain of links stay links with the file at their end
// made, and a file of another group keeps its group and permissions.
TEST_F(FetchwellTest, ADownloadLeavesWhatStandsAtThePathAsEveryWholeFileWriteDoes) {
  // Uses lstat, so a link is described as itself rather than as the file it points to.
  const auto statOf = [](const QString& p) {
    struct stat st {};
    ::lstat(QFile::encodeName(p).constData(), &st);
    return st;
  };
  tallix::test::FifoWatch fifo(env_.dataFile("pipe.bin"));
  ASSERT_TRUE(fifo.made());
  target_ = QFile::decodeName(fifo.path());
  // openedDuring reports whether the FIFO was opened while the lambda ran. The download must fail
  // without opening it.
  EXPECT_FALSE(fifo.openedDuring([&] { EXPECT_NE(download(server_.url("/small.bin")), 0); }));
  EXPECT_TRUE(S_ISFIFO(statOf(target_).st_mode));
  ASSERT_EQ(watcher_.messages.size(), 1);
  EXPECT_TRUE(watcher_.messages[0].startsWith(
      QStringLiteral("Le fichier qui doit être téléchargé, ne peut pas être ouvert (erreur: ")));
  // No progress window appeared, so the refusal came before any transfer started.
  EXPECT_FALSE(watcher_.progressSeen);

  ASSERT_TRUE(QDir(env_.dataDir()).mkpath(QStringLiteral("sub")));
  // The link's relative target runs through "sub/..", which is why sub is made first. The link is
  // dangling until the download creates made.bin.
  ASSERT_TRUE(QFile::link(QStringLiteral("sub/../made.bin"), env_.dataFile("dangling.bin")));
  ASSERT_TRUE(QFile::link(QStringLiteral("dangling.bin"), env_.dataFile("chain.bin")));
  target_ = env_.dataFile("chain.bin");
  EXPECT_EQ(download(server_.url("/small.bin")), 0);
  EXPECT_TRUE(QFileInfo(env_.dataFile("chain.bin")).isSymLink());
  EXPECT_TRUE(QFileInfo(env_.dataFile("dangling.bin")).isSymLink());
  // The bytes land in made.bin, at the far end of the chain of two links.
  EXPECT_EQ(tallix::test::fileContents(env_.dataFile("made.bin")), "small");

  // GTEST_SKIP returns from the test, so the FIFO and link checks above still count when the test
  // is not run as root.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another group needs root";
  constexpr gid_t kStaff = 50;
  // The group must differ from the process's own; a file written afresh would then show a
  // different group than the one checked below.
  ASSERT_NE(::getegid(), kStaff);
  target_ = env_.dataFile("shared.bin");
  const QByteArray shared = QFile::encodeName(target_);
  ASSERT_TRUE(tallix::test::writeFileContents(target_, "old"));
  ASSERT_EQ(::chown(shared.constData(), 0, kStaff), 0);
  ASSERT_EQ(::chmod(shared.constData(), 0640), 0);
  EXPECT_EQ(download(server_.url("/small.bin")), 0);
  EXPECT_EQ(statOf(target_).st_gid, kStaff);
  EXPECT_EQ(statOf(target_).st_mode & 07777, 0640u);
  EXPECT_EQ(tallix::test::fileContents(target_), "small");
  // The FIFO's message is still the only one.
  EXPECT_EQ(watcher_.messages.size(), 1);
  EXPECT_EQ(dataFiles(), (QStringList{"chain.bin", "dangling.bin", "made.bin", "shared.bin"}));
}

// What stands at the path is looked at again when the download ends: a
// file made write-protected while the bytes came is left as it was, and the
// user is told why in French.
TEST_F(FetchwellTest, AFileMadeWriteProtectedDuringTheDownloadIsLeftAlone) {
  ASSERT_TRUE(tallix::test::writeFileContents(target_, "old"));
  const QByteArray native = QFile::encodeName(target_);
  bool protectedMeanwhile = false;
  // On the first progress tick the file is made read-only and the held response is released, so
  // the protection changes after the transfer has begun but before it ends.
  watcher_.onProgress = [&](QDialog*) {
    if (protectedMeanwhile) return;
    protectedMeanwhile = true;
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);
    server_.releaseHeld();
  };
  EXPECT_NE(download(server_.url("/held.bin")), 0);
  EXPECT_TRUE(protectedMeanwhile);
  EXPECT_EQ(tallix::test::fileContents(target_), "old");
  struct stat st {};
  ASSERT_EQ(::stat(native.constData(), &st), 0);
  // The read-only mode is still in place afterwards.
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ASSERT_EQ(watcher_.messages.size(), 1);
  // The message names the canonical path, so the expected text resolves any links in the data
  // directory's path the same way.
  EXPECT_EQ(watcher_.messages[0].toStdString(),
            QStringLiteral("Le fichier qui doit être téléchargé, ne peut pas être ouvert (erreur: %1 est protégé en "
                           "écriture).")
                .arg(QFileInfo(target_).canonicalFilePath())
                .toStdString());
  EXPECT_EQ(dataFiles(), QStringList{"download.bin"});
}

TEST_F(FetchwellTest, CancelDuringATransferLeavesNoFile) {
  // The button is pressed only once at least 256 trickled bytes have been sent, so the cancel
  // falls mid-transfer. The button is found both by its ctrlId property and by its French label.
  watcher_.onProgress = [this](QDialog* dialog) {
    if (server_.trickleSent < 256) return;
    for (auto* button : dialog->findChildren<QPushButton*>())
      if (button->property("ctrlId").toInt() == 2 && button->text() == QStringLiteral("Annuler")) button->click();
  };
  EXPECT_NE(download(server_.url("/trickle.bin")), 0);
  EXPECT_EQ(watcher_.messages, QStringList{QStringLiteral("La transmission de données est interrompue.")});
  // The list is empty, not even holding the target, because no file stood there before.
  EXPECT_TRUE(dataFiles().isEmpty());
}

TEST_F(FetchwellTest, DroppedShortcutDownloadsIntoTheChosenFileAndOffersToOpenIt) {
  tallix::test::FakeMainFrameServices frame;
  tallix::test::MessageLog log;
  // The one queued answer, IDYES, accepts the question about opening the file that is asked at the
  // end.
  log.answers = {IDYES};
  const QString shortcut = env_.dataFile("Site.url");
  // The shortcut is an INI-style file with CRLF line ends, pointing at the local server.
  ASSERT_TRUE(tallix::test::writeFileContents(shortcut, "[InternetShortcut]\r\nURL=" + server_.url("/big.bin").toUtf8() + "\r\n"));
  QWidget window;
  CQXUrlDropTarget target;
  target.Register(&window);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(shortcut)});
  // The enter event is sent before the drop, as in a real drag, so the target can accept the drag
  // first.
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  // The drop only posts one message to the frame; the download happens in OpenUrl below.
  ASSERT_EQ(frame.posted, std::vector<UINT>{kFrameMsgOpenDroppedUrl});

  // What the frame does with the message.
  tallix::SaveFileRequest asked;
  // Each setter returns the previous handler, and both are put back right after OpenUrl. The save
  // handler records the request and chooses target_.
  const auto previousSave = tallix::SetSaveFileHandler([&](const tallix::SaveFileRequest& r, QString* chosen) {
    asked = r;
    *chosen = target_;
    return true;
  });
  QStringList opened;
  const auto previousShell = tallix::SetShellOpenHandler([&](const QString& t) {
    opened << t;
    return true;
  });
  EXPECT_TRUE(OpenUrl(frame.droppedUrl.c_str()));
  tallix::SetSaveFileHandler(previousSave);
  tallix::SetShellOpenHandler(previousShell);

  // The proposed file name is the last segment of the address's path.
  EXPECT_EQ(asked.fileName, QStringLiteral("big.bin"));
  EXPECT_EQ(tallix::test::fileContents(target_), LocalHttpServer::bigBody());
  EXPECT_EQ(log.texts(), std::vector<QString>{QStringLiteral("Ouvrir le fichier %1?").arg(target_)});
  // Because of the IDYES answer, the shell is asked to open exactly the saved file.
  EXPECT_EQ(opened, QStringList{target_});
}

}  // namespace
