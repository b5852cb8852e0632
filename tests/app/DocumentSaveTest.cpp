// Saving the document: in place while its file holds what the document
// last read or wrote there, whole at its path or under another name
// otherwise; what a failed save leaves behind; what another program does to
// the open file meanwhile.
#include "app/QXDoc.h"
#include "datamodel/OrvoItemStore.h"
#include "datamodel/OrvoItemStream.h"
#include "platform/FileDialog.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/storage/Storage.h"
#include "platform/storage/StorageTestHooks.h"
#include "tests/app/DocumentFixture.h"
#include "tests/support/EffectiveUser.h"
#include "tests/support/FileDialogScript.h"
#include "tests/support/MessageLog.h"
#include "tests/support/SparseCompoundFile.h"
#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace tallix::test;
using namespace documenttest;

namespace {

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(Document, AFailedSaveKeepsTheLastSavedFileAndTheChanges) {
  ASSERT_TRUE(saveAs(QStringLiteral("a.qxd")));
  addProgram("P1");
  int failures = 0;
  bool reached = false;
  for (int writes = 0; writes < 64; ++writes, ++failures) {
    tallix::cfb::testhooks::failWritesAfter(writes, ENOSPC);
    const BOOL done = doc->DoFileSave();
    tallix::cfb::testhooks::clearWriteFailures();
    if (done) break;
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(fileHasNode(QStringLiteral("a.qxd"), "\\Calculator\\Program"));
    // The file keeps the last saved state, unless only the flush after the
    // new state's header failed: then it holds the new state from there on.
    const bool now = fileHasNode(QStringLiteral("a.qxd"), "\\Calculator\\Program\\P1");
    EXPECT_TRUE(now || !reached) << writes;
    reached = now;
  }
  EXPECT_GT(failures, 2);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(fileHasNode(QStringLiteral("a.qxd"), "\\Calculator\\Program\\P1"));

  // The close of a document whose save fails is refused.
  addProgram("P2");
  tallix::cfb::testhooks::failWritesAfter(0, ENOSPC);
  messages.answers = {IDYES};
  EXPECT_FALSE(doc->SaveModified());
  tallix::cfb::testhooks::clearWriteFailures();

  // A failing Save As leaves the file it would have replaced as it was.
  ASSERT_TRUE(writeFileContents(path("other.qxd"), "precious"));
  tallix::cfb::testhooks::failWritesAfter(2, ENOSPC);
  EXPECT_FALSE(saveAs(QStringLiteral("other.qxd")));
  tallix::cfb::testhooks::clearWriteFailures();
  EXPECT_EQ(fileContents(path("other.qxd")), "precious");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.qxd", "other.qxd"}));

  // What is saved reads in another program's compound-file reader.
  ASSERT_TRUE(saveAs(QStringLiteral("other.qxd")));
  QProcess peer;
  peer.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                             "print('\\n'.join(sorted('/'.join(e) for e in o.listdir())))"),
              path("other.qxd")});
  ASSERT_TRUE(peer.waitForFinished(60000));
  const QByteArray listing = peer.readAllStandardOutput();
  EXPECT_TRUE(listing.contains("Directory")) << listing.constData();
  EXPECT_TRUE(listing.contains("\x05SummaryInformation")) << listing.constData();
  EXPECT_TRUE(listing.contains("Data_Items/Item_")) << listing.constData();
}

// A save lands at the document's path: its file removed or moved away since
// it was opened, the document is written whole there (a moved file keeps
// what it held); a file put at the path meanwhile is written over only when
// the user says so, "Non" asking for another name; a save that cannot be
// done says so and keeps the changes.
TEST_F(Document, ASaveLandsAtThePathWhenTheOpenFileWasRemovedOrMovedAway) {
  const QString at = path(QStringLiteral("doc.qxd"));
  ASSERT_TRUE(saveAs(QStringLiteral("doc.qxd")));
  ASSERT_TRUE(QFile::remove(at));
  addProgram("ONE");
  messages.shown.clear();
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_TRUE(fileHasNode(QStringLiteral("doc.qxd"), "\\Calculator\\Program\\ONE"));

  ASSERT_TRUE(QFile::rename(at, path(QStringLiteral("moved.qxd"))));
  addProgram("TWO");
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_TRUE(fileHasNode(QStringLiteral("doc.qxd"), "\\Calculator\\Program\\TWO"));
  EXPECT_TRUE(fileHasNode(QStringLiteral("moved.qxd"), "\\Calculator\\Program\\ONE"));
  EXPECT_FALSE(fileHasNode(QStringLiteral("moved.qxd"), "\\Calculator\\Program\\TWO"));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(doc->GetPathName(), at);
  EXPECT_FALSE(doc->IsModified());

  ASSERT_TRUE(QFile::rename(at, path(QStringLiteral("moved2.qxd"))));
  ASSERT_TRUE(writeFileContents(at, "precious"));
  addProgram("THREE");
  messages.answers = {IDCANCEL};
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::FormatMessage(10516, at)});
  EXPECT_TRUE(doc->IsModified());
  messages.answers = {IDNO};
  {
    FileDialogScript script;
    script.actions.push_back([&](CFileDialog& d) { chooseFile(d, path(QStringLiteral("elsewhere.qxd"))); });
    EXPECT_TRUE(doc->DoFileSave());
  }
  EXPECT_EQ(fileContents(at), "precious");
  EXPECT_EQ(doc->GetPathName(), path(QStringLiteral("elsewhere.qxd")));
  EXPECT_TRUE(fileHasNode(QStringLiteral("elsewhere.qxd"), "\\Calculator\\Program\\THREE"));
  ASSERT_TRUE(QFile::rename(path(QStringLiteral("elsewhere.qxd")), path(QStringLiteral("moved3.qxd"))));
  ASSERT_TRUE(writeFileContents(path(QStringLiteral("elsewhere.qxd")), "other"));
  addProgram("FOUR");
  messages.answers = {IDYES};
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_TRUE(fileHasNode(QStringLiteral("elsewhere.qxd"), "\\Calculator\\Program\\FOUR"));

  // Its folder gone too: nothing can be written, and the user is told.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(saveAs(QStringLiteral("sub/doc.qxd")));
  ASSERT_TRUE(QDir(path(QStringLiteral("sub"))).removeRecursively());
  addProgram("FIVE");
  messages.shown.clear();
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(messages.texts(),
            std::vector<QString>{CLanguageLibrary::FormatMessage(61729, path(QStringLiteral("sub/doc.qxd")))});
  EXPECT_TRUE(doc->IsModified());
}

// A save that would make the file larger than any document the program
// opens is refused with a word before anything is written: the file stays
// as it was, and so do the changes.
TEST_F(Document, ASaveThatWouldPassTheSizeBoundIsRefusedBeforeAnythingIsWritten) {
  ASSERT_TRUE(saveAs(QStringLiteral("small.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  // The small document's contents in a file close to the bound.
  const QByteArray large = QFile::encodeName(path(QStringLiteral("large.qxd")));
  ASSERT_TRUE(writeSparseCompoundFile(large.toStdString(), kMaxCompoundFileSize - (12u << 20)));
  {
    const QByteArray small = QFile::encodeName(path(QStringLiteral("small.qxd")));
    ComPtr<IStorage> into, from;
    ASSERT_EQ(StgOpenStorage(large.constData(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED,
                             nullptr, 0, into.put()),
              S_OK);
    ASSERT_EQ(StgOpenStorage(small.constData(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, from.put()),
              S_OK);
    ASSERT_EQ(from->CopyTo(0, nullptr, nullptr, into.get()), S_OK);
    ASSERT_EQ(into->Commit(STGC_DEFAULT), S_OK);
  }
  ASSERT_TRUE(open(QStringLiteral("large.qxd")));
  {
    // More than the file has room for.
    COrvoItemStream stream(doc->GetItemStore());
    ASSERT_TRUE(stream.Create("\\Calculator\\Program\\BULK", 2, "BULK"));
    const QByteArray bytes(16 << 20, 'x');
    stream.Write(bytes.constData(), UINT(bytes.size()));
  }
  doc->SetModifiedFlag();
  const qint64 size = QFileInfo(path(QStringLiteral("large.qxd"))).size();
  messages.shown.clear();
  tallix::cfb::testhooks::resetWriteCount();
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(tallix::cfb::testhooks::writeCount(), 0);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(messages.texts(),
            std::vector<QString>{CLanguageLibrary::FormatMessage(10581, path(QStringLiteral("large.qxd")))});
  EXPECT_EQ(QFileInfo(path(QStringLiteral("large.qxd"))).size(), size);
  ASSERT_TRUE(doc->OnNewDocument());
  COrvoItemStore store;
  ASSERT_TRUE(store.Open(large.constData(), ORVO_OPEN_READONLY | ORVO_SHARE_DENYWRITE));
  EXPECT_TRUE(hasNode(&store, "\\Calculator\\Program"));
  EXPECT_FALSE(hasNode(&store, "\\Calculator\\Program\\BULK"));
}

// Whatever another program does to the open document's file (writes another
// document into it, cuts it, puts another file at its name, removes it), the
// items the window shows read as the document holds them, and a save writes
// over what the other program left only after the question.
TEST_F(Document, WhatAnotherProgramDoesToTheOpenFileReachesNeitherTheItemsNorASaveWithoutTheQuestion) {
  // Two documents alike but for the program's bytes, so that the other's
  // bytes lie where the document's were.
  putProgram("ALPHA", "OTHER-DATA");
  ASSERT_TRUE(saveAs(QStringLiteral("other.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  putProgram("ALPHA", "alpha-data");
  ASSERT_TRUE(saveAs(QStringLiteral("doc.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  const QString at = path(QStringLiteral("doc.qxd"));
  const QByteArray mine = fileContents(at), other = fileContents(path(QStringLiteral("other.qxd")));
  const std::vector<std::pair<const char*, std::function<bool()>>> changes = {
      {"written into", [&] { return writeFileContents(at, other); }},
      {"cut", [&] { return writeFileContents(at, QByteArray()); }},
      {"replaced", [&] {
         return QFile::copy(path(QStringLiteral("other.qxd")), path(QStringLiteral("new.qxd"))) &&
                std::rename(QFile::encodeName(path(QStringLiteral("new.qxd"))).constData(),
                            QFile::encodeName(at).constData()) == 0;
       }},
      {"removed", [&] { return QFile::remove(at); }},
  };
  for (const auto& [how, change] : changes) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(doc->OnNewDocument());
    ASSERT_TRUE(writeFileContents(at, mine));
    ASSERT_TRUE(open(QStringLiteral("doc.qxd")));
    ASSERT_TRUE(change());
    const QByteArray left = fileContents(at);
    EXPECT_EQ(readStream(doc->GetItemStore(), "\\Calculator\\Program\\ALPHA"), "alpha-data");
    putProgram("BETA", "beta-data");
    messages.shown.clear();
    messages.answers = {IDCANCEL};
    const bool gone = std::string(how) == "removed";
    EXPECT_EQ(doc->DoFileSave(), gone);
    if (gone) {
      EXPECT_TRUE(messages.shown.empty());
      EXPECT_TRUE(fileHasNode(QStringLiteral("doc.qxd"), "\\Calculator\\Program\\BETA"));
      continue;
    }
    EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::FormatMessage(10516, at)});
    EXPECT_EQ(fileContents(at), left);
    EXPECT_TRUE(doc->IsModified());
    // "Oui" writes the document over it, whole.
    messages.answers = {IDYES};
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(fileHasNode(QStringLiteral("doc.qxd"), "\\Calculator\\Program\\BETA"));
    ASSERT_TRUE(doc->OnNewDocument());
    ASSERT_TRUE(open(QStringLiteral("doc.qxd")));
    EXPECT_EQ(readStream(doc->GetItemStore(), "\\Calculator\\Program\\ALPHA"), "alpha-data");
  }
  EXPECT_EQ(fileContents(path(QStringLiteral("other.qxd"))), other);
}

// A document in a folder its user may not write, in a file he may, is saved
// in place while the file holds what the document last read or wrote there.
// Once another program changed it, nothing can be put in its place from
// there: "Oui" is told so, and the file and the changes stay as they were.
TEST_F(Document, ADocumentInAFolderItsUserMayNotWriteIsSavedInPlaceOnlyWhileItsFileIsUnchanged) {
  if (::geteuid() != 0) GTEST_SKIP() << "writing as another user needs root";
  const QString at = path(QStringLiteral("locked/doc.qxd"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
  ASSERT_TRUE(saveAs(QStringLiteral("locked/doc.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("locked"))).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0666), 0);
  const QDir locked(path(QStringLiteral("locked")));
  {
    const EffectiveUser nobody(kNobodyUser);
    ASSERT_TRUE(nobody.changed());
    ASSERT_TRUE(open(QStringLiteral("locked/doc.qxd")));
    EXPECT_FALSE(doc->IsReadOnly());
    addProgram("ONE");
    messages.shown.clear();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(messages.shown.empty());
  }
  EXPECT_TRUE(fileHasNode(QStringLiteral("locked/doc.qxd"), "\\Calculator\\Program\\ONE"));
  EXPECT_EQ(locked.entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("doc.qxd")));

  ASSERT_TRUE(writeFileContents(at, "another program's"));
  {
    const EffectiveUser nobody(kNobodyUser);
    addProgram("TWO");
    messages.answers = {IDYES};
    EXPECT_FALSE(doc->DoFileSave());
  }
  EXPECT_EQ(messages.texts(), (std::vector<QString>{CLanguageLibrary::FormatMessage(10516, at),
                                                    CLanguageLibrary::FormatMessage(61697, at)}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(fileContents(at), "another program's");
  EXPECT_EQ(locked.entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("doc.qxd")));
}

// Save As over a document of the user's group keeps that group and its
// permissions: no one reads the new file whom the old one did not let.
TEST_F(Document, SaveAsOverAFileKeepsItsGroupAndPermissions) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another group needs root";
  constexpr gid_t kStaff = 50;
  ASSERT_NE(::getegid(), kStaff);
  const QByteArray shared = QFile::encodeName(path(QStringLiteral("shared.qxd")));
  ASSERT_TRUE(writeFileContents(path(QStringLiteral("shared.qxd")), "old"));
  ASSERT_EQ(::chown(shared.constData(), 0, kStaff), 0);
  ASSERT_EQ(::chmod(shared.constData(), 0640), 0);
  addProgram("NEW");
  messages.answers = {IDYES};  // replace it?
  ASSERT_TRUE(saveAs(QStringLiteral("shared.qxd")));
  struct stat st {};
  ASSERT_EQ(::stat(shared.constData(), &st), 0);
  EXPECT_EQ(st.st_gid, kStaff);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(fileHasNode(QStringLiteral("shared.qxd"), "\\Calculator\\Program\\NEW"));
}

// A name as long as the folder takes, less a little, is saved like any
// other: the new file is made beside it under a name the folder takes too.
TEST_F(Document, SaveAsToANameOf250BytesLandsThere) {
  const QString name = QString(123, QChar(0xE9)) + QStringLiteral(".qxd");
  ASSERT_EQ(QFile::encodeName(name).size(), 250);
  addProgram("LONG");
  ASSERT_TRUE(saveAs(name));
  EXPECT_TRUE(messages.texts().empty());
  EXPECT_TRUE(fileHasNode(name, "\\Calculator\\Program\\LONG"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(name));
}

// A link at the document's name whose file is gone is another file at the
// name: it is written through only after the question.
TEST_F(Document, ADanglingLinkAtTheDocumentsNameIsWrittenThroughOnlyAfterTheQuestion) {
  const QString at = path(QStringLiteral("doc.qxd")), gone = path(QStringLiteral("gone.qxd"));
  ASSERT_TRUE(saveAs(QStringLiteral("doc.qxd")));
  ASSERT_TRUE(QFile::remove(at));
  ASSERT_TRUE(QFile::link(gone, at));
  addProgram("ONE");
  messages.shown.clear();
  messages.answers = {IDCANCEL};
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::FormatMessage(10516, at)});
  EXPECT_FALSE(QFileInfo::exists(gone));
  EXPECT_EQ(QFileInfo(at).symLinkTarget(), gone);
  messages.answers = {IDYES};
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_EQ(QFileInfo(at).symLinkTarget(), gone);
  EXPECT_TRUE(fileHasNode(QStringLiteral("gone.qxd"), "\\Calculator\\Program\\ONE"));
}

// A document whose file another program made write-protected while it was
// open is met as one that was write-protected when it opened: Ctrl+S writes
// nothing into it, says so and asks for another name (also where the file
// changed too, which no question about replacing it could help), and Save
// As cannot put the document there either. The same holds for a user whose
// file keeps write permission for its owner alone, in a folder he may not
// write.
TEST_F(Document, AFileMadeWriteProtectedWhileOpenIsNotWrittenAndAnotherNameIsAskedFor) {
  const QString at = path(QStringLiteral("doc.qxd"));
  const QByteArray file = QFile::encodeName(at);
  ASSERT_TRUE(saveAs(QStringLiteral("doc.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  ASSERT_TRUE(open(QStringLiteral("doc.qxd")));
  ASSERT_EQ(::chmod(file.constData(), 0444), 0);
  const QByteArray before = fileContents(at);
  addProgram("ONE");
  const std::vector<QString> told{CLanguageLibrary::FormatMessage(10573, at)};
  messages.shown.clear();
  {
    const FileDialogScript script;  // no name given
    EXPECT_FALSE(doc->DoFileSave());
  }
  EXPECT_EQ(messages.texts(), told);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(fileContents(at), before);
  messages.answers = {IDYES};  // replace it?
  EXPECT_FALSE(saveAs(QStringLiteral("doc.qxd")));
  EXPECT_EQ(fileContents(at), before);

  ASSERT_EQ(::chmod(file.constData(), 0644), 0);
  ASSERT_TRUE(writeFileContents(at, "another program's"));
  ASSERT_EQ(::chmod(file.constData(), 0444), 0);
  messages.shown.clear();
  {
    FileDialogScript script;
    script.actions.push_back([&](CFileDialog& d) { chooseFile(d, path(QStringLiteral("copy.qxd"))); });
    EXPECT_TRUE(doc->DoFileSave());
  }
  EXPECT_EQ(messages.texts(), told);
  EXPECT_EQ(fileContents(at), "another program's");
  EXPECT_EQ(doc->GetPathName(), path(QStringLiteral("copy.qxd")));
  EXPECT_TRUE(fileHasNode(QStringLiteral("copy.qxd"), "\\Calculator\\Program\\ONE"));

  if (::geteuid() != 0) return;  // writing as another user needs root
  const QString locked = path(QStringLiteral("locked/doc.qxd"));
  const QByteArray lockedFile = QFile::encodeName(locked);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("open")));
  ASSERT_TRUE(saveAs(QStringLiteral("locked/doc.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("locked"))).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("open"))).constData(), 0777), 0);
  ASSERT_EQ(::chmod(lockedFile.constData(), 0666), 0);
  {
    const EffectiveUser nobody(kNobodyUser);
    ASSERT_TRUE(nobody.changed());
    ASSERT_TRUE(open(QStringLiteral("locked/doc.qxd")));
    EXPECT_FALSE(doc->IsReadOnly());
  }
  ASSERT_EQ(::chmod(lockedFile.constData(), 0644), 0);
  const QByteArray lockedBefore = fileContents(locked);
  messages.shown.clear();
  {
    const EffectiveUser nobody(kNobodyUser);
    addProgram("TWO");
    FileDialogScript script;
    script.actions.push_back([&](CFileDialog& d) { chooseFile(d, path(QStringLiteral("open/doc.qxd"))); });
    EXPECT_TRUE(doc->DoFileSave());
  }
  EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::FormatMessage(10573, locked)});
  EXPECT_EQ(fileContents(locked), lockedBefore);
  EXPECT_EQ(QDir(path(QStringLiteral("locked"))).entryList(QDir::Files | QDir::Hidden),
            QStringList(QStringLiteral("doc.qxd")));
  EXPECT_TRUE(fileHasNode(QStringLiteral("open/doc.qxd"), "\\Calculator\\Program\\TWO"));
}

// A save that shortens the file leaves the file as short as the document,
// so that the next Ctrl+S still finds it unchanged and saves in place.
TEST_F(Document, ASaveThatShortensTheFileIsFollowedBySavesInPlace) {
  const QString at = path(QStringLiteral("doc.qxd"));
  putProgram("BIG", QByteArray(1 << 20, 'b'));
  ASSERT_TRUE(saveAs(QStringLiteral("doc.qxd")));
  ASSERT_TRUE(doc->GetItemStore()->DeleteNode("\\Calculator\\Program\\BIG"));
  doc->SetModifiedFlag();
  messages.shown.clear();
  // The second save reuses what the first freed, and the file ends sooner.
  ASSERT_TRUE(doc->DoFileSave());
  const qint64 size = QFileInfo(at).size();
  ASSERT_TRUE(doc->DoFileSave());
  EXPECT_LT(QFileInfo(at).size(), size);
  addProgram("NEXT");
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(fileHasNode(QStringLiteral("doc.qxd"), "\\Calculator\\Program\\NEXT"));
}

// The file that Save As or "Oui" writes is the document's from then on:
// held against every other opener as a file the document opened is, and
// saved in place by the next Ctrl+S, without a question.
TEST_F(Document, TheFileWrittenBySaveAsOrOuiIsHeldAndSavedInPlace) {
  const QString at = path(QStringLiteral("doc.qxd"));
  const QByteArray file = QFile::encodeName(at);
  const auto heldAndSavedInPlace = [&](const char* name) {
    ComPtr<IStorage> other;
    EXPECT_EQ(StgOpenStorage(file.constData(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                             other.put()),
              STG_E_SHAREVIOLATION);
    const ino_t inode = inodeOf(at);
    addProgram(name);
    messages.shown.clear();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(inodeOf(at), inode);
    EXPECT_TRUE(fileHasNode(QStringLiteral("doc.qxd"), (std::string("\\Calculator\\Program\\") + name).c_str()));
  };
  // Save As over a file that was there.
  ASSERT_TRUE(writeFileContents(at, "old"));
  messages.answers = {IDYES};  // replace it?
  ASSERT_TRUE(saveAs(QStringLiteral("doc.qxd")));
  {
    SCOPED_TRACE("Save As");
    heldAndSavedInPlace("ONE");
  }
  // "Oui" over what another program wrote into it.
  ASSERT_TRUE(writeFileContents(at, "another program's"));
  addProgram("TWO");
  messages.answers = {IDYES};
  ASSERT_TRUE(doc->DoFileSave());
  {
    SCOPED_TRACE("Oui");
    heldAndSavedInPlace("THREE");
  }
}

// Another program's change anywhere in the file, also far beyond its first
// megabyte, is seen before a save would write over it.
TEST_F(Document, AChangeFarIntoALargeFileIsAskedAboutBeforeTheSave) {
  const QString at = path(QStringLiteral("doc.qxd"));
  QByteArray data(2'000'000, '\0');
  for (int i = 0; i < data.size(); ++i) data[i] = char(i * 7 + (i >> 9));
  putProgram("BIG", data);
  ASSERT_TRUE(saveAs(QStringLiteral("doc.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  ASSERT_TRUE(open(QStringLiteral("doc.qxd")));
  QByteArray changed = fileContents(at);
  ASSERT_GT(changed.size(), 1'500'000);
  changed[1'500'000] = char(~changed[1'500'000]);
  {
    QFile f(at);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(1'500'000) && f.write(changed.constData() + 1'500'000, 1) == 1);
  }
  addProgram("NEXT");
  messages.shown.clear();
  messages.answers = {IDCANCEL};
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::FormatMessage(10516, at)});
  EXPECT_EQ(fileContents(at), changed);
  EXPECT_TRUE(doc->IsModified());
}

}  // namespace
