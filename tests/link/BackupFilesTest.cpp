/*
 * Tests the backup-file functions: writing a backup as a compound file, reading it back for both
 * backup families, editing only its description, loading older backups through a replaceable
 * old-data library, and the save, send and edit dialogs. Each test works in its own temporary
 * folder. Dialogs are driven by queued script actions that run when a dialog is shown, and the
 * messages meant for the user are collected in the log. Storage test hooks count writes and fail
 * them after a given number, so a test can first measure how many writes an operation makes and
 * then fail it part way through. Checks read the result back from disk: as stream maps, through
 * python's olefile, or as raw file bytes.
 */
#include "charset/Cp1252.h"
#include "services/QXSummaryInfo.h"
#include "classlib/ProgramVersion.h"
#include "datamodel/OrvoItemStore.h"
#include "datamodel/QXDocEntry.h"
#include "datamodel/QXMemImageItems.h"
#include "datamodel/QXMemberFileItems.h"
#include "link/BackupFileDialogs.h"
#include "link/BackupFiles.h"
#include "link/OldBackupLibrary.h"
#include "platform/LanguageLibrary.h"
#include "platform/storage/StorageTestHooks.h"
#include "tests/support/EffectiveUser.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/FileDialogScript.h"
#include "tests/support/MemoryArchive.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace tallix::test;
namespace hooks = tallix::cfb::testhooks;

namespace {

// Serialises an object through an in-memory archive and returns the bytes, so stored forms can be
// compared.
std::vector<BYTE> storedBytes(CQXStorable& object) {
  MemoryArchive ar;
  object.Store(ar);
  return ar.bytes_;
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives an empty array, which then compares as empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lower-case hex, the same form python's bytes.hex() prints.
std::string hex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex().toStdString(); }

// The program's version record as it is stored.
std::string versionRecordHex() {
  // The version record comes from the running program's own version, so the expectation is built
  // the same way and not fixed in the test.
  VS_FIXEDFILEINFO info{};
  EXPECT_TRUE(GetProgramVersion(&info));
  BYTE record[kVersionRecordSize];
  StoreVersionRecord(info, record);
  return hex(std::string(reinterpret_cast<const char*>(record), sizeof record));
}

// Every stream of a compound file but the summary information, by path.
void collectStreams(IStorage* storage, const std::string& prefix, std::map<std::string, std::string>* out) {
  std::vector<STATSTG> elements;
  ASSERT_TRUE(SUCCEEDED(storage->EnumElements(&elements)));
  for (const STATSTG& e : elements) {
    // Keys are paths joined with "/", for example "Data_Items/Item_00001026". The check on the
    // summary stream compares this full path.
    const std::string name = prefix + e.pwcsName;
    if (e.type == STGTY_STORAGE) {
      ComPtr<IStorage> sub;
      ASSERT_TRUE(SUCCEEDED(storage->OpenStorage(e.pwcsName.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                                 nullptr, 0, sub.put())));
      collectStreams(sub.get(), name + "/", out);
    } else if (name != kSummaryInformationStream) {
      ComPtr<IStream> s;
      ASSERT_TRUE(SUCCEEDED(storage->OpenStream(e.pwcsName.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                                s.put())));
      // The buffer is sized from the element's stat entry, so the whole stream is read in one
      // call.
      std::string bytes(size_t(e.cbSize), '\0');
      ULONG read = 0;
      s->Read(bytes.data(), ULONG(bytes.size()), &read);
      (*out)[name] = bytes;
    }
  }
}

std::map<std::string, std::string> streamsOf(const QString& path) {
  std::map<std::string, std::string> streams;
  ComPtr<IStorage> root;
  // A file that fails to open records a test failure and gives an empty map.
  EXPECT_TRUE(SUCCEEDED(StgOpenStorage(QFile::encodeName(path).constData(), nullptr,
                                       STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, root.put())));
  if (root) collectStreams(root.get(), "", &streams);
  return streams;
}

// Hands out record chains built here in place of the old-data library's,
// and records what is given back.
class FakeOldLibrary {
 public:
  // Installs two callbacks in place of the old-data library. The first ignores the file name,
  // hands out the chain built here and returns code. The second records each record it is given
  // back and returns 0. The previous library is saved so the destructor can put it back.
  FakeOldLibrary() {
    previous_ = SetOldBackupLibrary({[this](const char*, qxl16_Record** out) {
                                       *out = first_;
                                       return code;
                                     },
                                     [this](qxl16_Record* r) {
                                       freed.push_back(r);
                                       return 0;
                                     }});
  }
  ~FakeOldLibrary() { SetOldBackupLibrary(previous_); }

  // Starts a new chain (or none, with `code`).
  void reset(int result = qxl16_Ok) {
    // Clearing freed makes each case check only its own releases. records_ is not cleared, so
    // records from earlier chains stay alive.
    code = result;
    first_ = nullptr;
    freed.clear();
  }
  // The name is cut to one less than its buffer and the header to its buffer's size. headerLength
  // is set separately, so a test can give a length that disagrees with the header. Empty data
  // gives a null data pointer. The record is linked at the end of the chain by walking next.
  qxl16_Record* add(const char* name, uint32_t headerLength, const std::vector<BYTE>& header,
                    const std::vector<BYTE>& data) {
    // Deques keep the addresses of existing elements when more are added. This matters because the
    // chain links raw pointers into records_ and datas_.
    auto& r = records_.emplace_back();
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.headerLength = headerLength;
    std::memcpy(r.header, header.data(), std::min(header.size(), sizeof r.header));
    r.dataLength = uint32_t(data.size());
    r.data = data.empty() ? nullptr : datas_.emplace_back(data).data();
    if (!first_) first_ = &r;
    else {
      qxl16_Record* last = first_;
      while (last->next) last = last->next;
      last->next = &r;
    }
    return &r;
  }
  qxl16_Record* first() const { return first_; }

  int code = qxl16_Ok;
  std::vector<qxl16_Record*> freed;

 private:
  COldBackupLibrary previous_;
  qxl16_Record* first_ = nullptr;
  std::deque<qxl16_Record> records_;
  std::deque<std::vector<BYTE>> datas_;
};

class BackupFiles : public ::testing::Test {
 protected:
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // Gives the path in the local file-name encoding for the char* APIs.
  static std::string local(const QString& p) { return QFile::encodeName(p).toStdString(); }

  // An older family's backup holding `image`.
  static std::unique_ptr<CQXDocEntry> olderBackup(const std::vector<BYTE>& image = {1, 2, 3}) {
    // The V4 item holding image is handed to the entry.
    auto entry = std::make_unique<CQXDocEntry>();
    auto* item = new CQXBackupV4Item;
    item->SetBytes(image.data(), int(image.size()));
    entry->SetItem(item);
    return entry;
  }
  // A newer family's backup: members "A" and "B".
  static std::unique_ptr<CQXDocEntry> newerBackup() {
    // Two members, "A" and "B". Each has a 40-byte header image and two data bytes: its letter,
    // then 0.
    auto entry = std::make_unique<CQXDocEntry>();
    auto* item = new CQXBackupItem;
    for (const char* name : {"A", "B"}) {
      CQXRawBlock block;
      block.InitHeader(1, name, "BKU1", 2);
      const BYTE data[] = {BYTE(name[0]), 0};
      item->GetBlockList().AddBlock(block.HeaderImage(), 40, data, 2);
    }
    entry->SetItem(item);
    return entry;
  }
  void writeBackup(const QString& file, const char* description) {
    auto entry = olderBackup();
    // Writes directly, without a dialog, an older-family backup with the given description.
    ASSERT_TRUE(WriteBackupFile(local(file).c_str(), &doc, entry.get(), description));
  }
  // Shows the dialog, without a loop of its own, on the test's folder.
  void showOnFolder(CFileDialog& d) {
    // Create builds the dialog without running a loop of its own, so the test can click its
    // controls while it stays open.
    d.SetInitialDirectory(dir.path());
    ASSERT_TRUE(d.Create());
    d.GetDialog()->show();
  }
  // The cast holds only for dialogs that are CQXBackupFileDialog objects.
  static CQXBackupFileDialog& backupDialog(CFileDialog& d) { return static_cast<CQXBackupFileDialog&>(d); }
  static void clickRead(CFileDialog& d) {
    QTest::mouseClick(GetDlgItemAs<QPushButton>(d.GetChild(), CQXBackupFileDialog::IDC_READ), Qt::LeftButton);
  }

  // The language library provides the dialog titles, button texts and messages that the tests
  // compare with.
  TestEnvironment env{TestEnvironment::WithLanguageLibrary};
  QTemporaryDir dir;
  MessageLog log;
  FileDialogScript script;
  FakeDocServices doc;
};

// The file as other readers see it: the item store's streams, the info
// record with the receiving document's calculator type, the summary.
TEST_F(BackupFiles, SaveWritesAFileThatOtherReadersRead) {
  // The on-disk check runs python's olefile, so the test is skipped where python3 is not
  // installed.
  if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no python3";
  // The calculator type goes into the info record, and the name into the summary's keywords.
  doc.calculatorType = "FX7400";
  doc.calculatorName = "CFX-7400G";
  auto entry = olderBackup();
  QString title;
  // The action reads the title, sets the description and chooses "b". Python then opens "b.qxm",
  // so the save added the extension.
  script.actions.push_back([&](CFileDialog& d) {
    title = d.GetDialog()->windowTitle();
    backupDialog(d).GetDescriptionEdit()->setText(QStringLiteral("Sauvegarde d'été"));
    chooseFile(d, path("b"));
  });
  ASSERT_TRUE(SaveBackupFile(&doc, entry.get()));
  EXPECT_EQ(title.toStdString(), "Enregistrer fichier de sauvegarde");
  EXPECT_TRUE(log.shown.empty());

  QProcess py;
  // The script lists the streams, prints the two item streams in hex, and prints in hex the
  // summary's title, keywords, comments and creating application.
  py.start(QStringLiteral("/usr/bin/python3"),
           {QStringLiteral("-c"),
            QStringLiteral("import olefile,sys\n"
                           "o=olefile.OleFileIO(sys.argv[1])\n"
                           "print(sorted('/'.join(e) for e in o.listdir()))\n"
                           "print(o.openstream('Data_Items/Item_00001026').read().hex())\n"
                           "print(o.openstream('Data_Items/Item_00001025').read().hex())\n"
                           "m=o.get_metadata()\n"
                           "print(m.title.hex(), m.keywords.hex(), m.comments.hex(), m.creating_application.hex())\n"),
            path("b.qxm")});
  ASSERT_TRUE(py.waitForFinished(30000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0].toStdString(),
            "['\\x05SummaryInformation', 'Data_Items/Item_00001025', 'Data_Items/Item_00001026', 'Directory']");
  // The four 4-byte fields take 16 bytes. The 6 type bytes and 58 zero bytes bring the record to
  // byte 80, where the length and the version record follow.
  const std::string info = "01000000" "01000000" "0a000000" "00000000"
                           "465837343030" + std::string(58 * 2, '0') +  // "FX7400", zeros to 80
                           "34000000" + versionRecordHex();              // 52, the version record
  EXPECT_EQ(lines[1].toStdString(), info);
  const std::vector<BYTE> stored = storedBytes(*entry);
  // Item 1025 holds the entry's own stored form, compared byte for byte.
  EXPECT_EQ(lines[2].toStdString(), hex(std::string(stored.begin(), stored.end())));
  // The summary strings are Windows-1252, so accented texts are encoded with toCp1252 before the
  // hex.
  EXPECT_EQ(lines[3].toStdString(), hex(tallix::toCp1252(QStringLiteral("TALLIX Sauvegarde données calculatrice graphique"))) +
                                        " " + hex("CFX-7400G") + " " +
                                        hex(tallix::toCp1252(QStringLiteral("Sauvegarde d'été"))) + " " +
                                        hex("TALLIX PROFESSIONAL"));
}

TEST_F(BackupFiles, LoadGivesBackTheSavedEntriesOfBothFamiliesAlsoFromReadOnlyFiles) {
  std::unique_ptr<CQXDocEntry> saved[] = {olderBackup(), newerBackup()};
  const QString files[] = {path("older.qxm"), path("newer.qxm")};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(WriteBackupFile(local(files[i]).c_str(), &doc, saved[i].get(), "d"));
    // Each file is made read-only first, so loading must not need write access.
    ASSERT_TRUE(QFile::setPermissions(files[i], QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QString okText;
    // The action captures i by reference. It runs inside LoadBackupFile in the same loop pass, so
    // i is still the current index.
    script.actions.push_back([&](CFileDialog& d) {
      okText = d.GetDialog()->labelText(QFileDialog::Accept);
      chooseFile(d, files[i]);
    });
    CQXDocEntry* loaded = nullptr;
    ASSERT_TRUE(LoadBackupFile(&loaded));
    // The caller owns the loaded entry. held deletes it at the end of each pass.
    std::unique_ptr<CQXDocEntry> held(loaded);
    EXPECT_EQ(okText.toStdString(), "Envoyer");
    ASSERT_TRUE(loaded->GetItem());
    EXPECT_EQ(loaded->GetItem()->GetTypeId(), saved[i]->GetItem()->GetTypeId());
    // The loaded item matches the saved one in type and in stored bytes.
    EXPECT_EQ(storedBytes(*loaded->GetItem()), storedBytes(*saved[i]->GetItem()));
  }
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(BackupFiles, AFileWithoutBackupDataCannotBeLoaded) {
  {
    // The item store creates and commits a compound file with no backup data in it.
    COrvoItemStore store;
    ASSERT_TRUE(store.Open(local(path("x.qxm")).c_str(), ORVO_OPEN_CREATE));
    ASSERT_TRUE(store.Commit());
  }
  CQXDocEntry* loaded = nullptr;
  // Reading it fails, leaves loaded null and shows a single exclamation message that names the
  // path.
  EXPECT_FALSE(ReadBackupFile(local(path("x.qxm")).c_str(), &loaded));
  EXPECT_EQ(loaded, nullptr);
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].text, CLanguageLibrary::FormatMessage(61733, path("x.qxm")));
  EXPECT_EQ(log.shown[0].type, UINT(MB_ICONEXCLAMATION));
}

// A write that fails says so and offers the dialog again with what was
// chosen; the file it was to replace stays as it was, and nothing is left
// behind.
TEST_F(BackupFiles, AFailedSaveKeepsTheOldFileAndAsksAgain) {
  // The probe write goes to a separate folder, so the test folder ends up holding only old.qxm.
  QTemporaryDir scratch;
  hooks::resetWriteCount();
  writeBackup(scratch.filePath(QStringLiteral("probe.qxm")), "x");
  const int writes = hooks::writeCount();
  // There are at least two writes, so failing after half of them falls in the middle of the save.
  ASSERT_GT(writes, 1);

  writeBackup(path("old.qxm"), "ancienne");
  const QByteArray before = fileBytes(path("old.qxm"));
  auto entry = olderBackup({9, 9});
  QString offeredPath, offeredDescription;
  script.actions.push_back([&](CFileDialog& d) {
    // The failure is set inside the first action, so only the save made after this choice fails,
    // with ENOSPC.
    hooks::failWritesAfter(writes / 2, ENOSPC, true);
    backupDialog(d).GetDescriptionEdit()->setText(QStringLiteral("nouvelle"));
    chooseFile(d, path("old.qxm"));
  });
  // The second showing is the dialog offered again. Failures are cleared, and the path and
  // description it comes back with are recorded.
  script.actions.push_back([&](CFileDialog& d) {
    hooks::clearWriteFailures();
    offeredPath = d.GetSelectedPath();
    offeredDescription = backupDialog(d).GetDescriptionEdit()->text();
  });
  EXPECT_FALSE(SaveBackupFile(&doc, entry.get()));
  hooks::clearWriteFailures();
  EXPECT_EQ(script.shown, 2);
  // old.qxm already exists, so the overwrite question comes before the failure message.
  ASSERT_EQ(log.shown.size(), 2u);  // replace?, then the failure
  EXPECT_EQ(log.shown[1].text, CLanguageLibrary::FormatMessage(61734, path("old.qxm")));
  EXPECT_EQ(offeredPath, path("old.qxm"));
  EXPECT_EQ(offeredDescription.toStdString(), "nouvelle");
  EXPECT_EQ(fileBytes(path("old.qxm")), before);
  // Hidden files are listed as well, so a leftover temporary file of any name would show.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.qxm")});
}

TEST_F(BackupFiles, ASaveOverALinkReplacesTheFileItNames) {
  writeBackup(path("real.qxm"), "avant");
  // The second write goes through the link. The link stays a link, and the file it names gets the
  // new description.
  ASSERT_TRUE(QFile::link(path("real.qxm"), path("link.qxm")));
  writeBackup(path("link.qxm"), "neuve");
  EXPECT_TRUE(QFileInfo(path("link.qxm")).isSymLink());
  std::string description;
  ASSERT_TRUE(ReadBackupDescription(local(path("real.qxm")).c_str(), &description));
  EXPECT_EQ(description, "neuve");
}

// A backup written where something stands treats it as every whole-file
// write does: a FIFO is left alone (and never opened), a dangling link and a
// chain of links stay links with the file at their end written, a file of
// another group keeps its group and permissions, and a file the user may not
// write stays its owner's.
TEST_F(BackupFiles, ASaveLeavesWhatStandsAtThePathAsEveryWholeFileWriteDoes) {
  const auto statOf = [](const QString& p) {
    // lstat describes a link itself and not its target, so link and FIFO checks see what stands at
    // the path.
    struct stat st {};
    ::lstat(QFile::encodeName(p).constData(), &st);
    return st;
  };
  const auto descriptionOf = [](const QString& p) {
    std::string description;
    return ReadBackupDescription(local(p).c_str(), &description) ? description : std::string("<unread>");
  };
  auto entry = olderBackup();
  FifoWatch fifo(path("pipe.qxm"));
  ASSERT_TRUE(fifo.made());
  // FifoWatch reports whether the FIFO was opened during the call. The write must fail without
  // opening it, since opening a FIFO to write blocks until a reader appears.
  EXPECT_FALSE(fifo.openedDuring([&] { EXPECT_FALSE(WriteBackupFile(fifo.path(), &doc, entry.get(), "x")); }));
  EXPECT_TRUE(S_ISFIFO(statOf(path("pipe.qxm")).st_mode));

  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
  // The relative target "sub/../made.qxm" resolves against the link's folder, giving made.qxm in
  // the test folder. chain.qxm points to dangling.qxm, which points there.
  ASSERT_TRUE(QFile::link(QStringLiteral("sub/../made.qxm"), path("dangling.qxm")));
  ASSERT_TRUE(QFile::link(QStringLiteral("dangling.qxm"), path("chain.qxm")));
  writeBackup(path("chain.qxm"), "neuve");
  EXPECT_TRUE(QFileInfo(path("chain.qxm")).isSymLink());
  EXPECT_TRUE(QFileInfo(path("dangling.qxm")).isSymLink());
  EXPECT_EQ(descriptionOf(path("made.qxm")), "neuve");

  // The remaining checks change a file's group and the effective user, which only root can do.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another group, and writing as another user, needs root";
  constexpr gid_t kStaff = 50;
  // The chosen group must differ from the test's own, otherwise keeping it would prove nothing.
  ASSERT_NE(::getegid(), kStaff);
  writeBackup(path("shared.qxm"), "avant");
  const QByteArray shared = QFile::encodeName(path("shared.qxm"));
  ASSERT_EQ(::chown(shared.constData(), 0, kStaff), 0);
  ASSERT_EQ(::chmod(shared.constData(), 0640), 0);
  writeBackup(path("shared.qxm"), "neuve");
  EXPECT_EQ(statOf(path("shared.qxm")).st_gid, kStaff);
  EXPECT_EQ(statOf(path("shared.qxm")).st_mode & 07777, 0640u);
  EXPECT_EQ(descriptionOf(path("shared.qxm")), "neuve");

  // The folder is made writable for everyone, so the other user could create a file there. The
  // write must still fail, because that user may not write roots.qxm, and the file keeps its owner
  // and bytes.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  writeBackup(path("roots.qxm"), "avant");
  ASSERT_EQ(::chmod(QFile::encodeName(path("roots.qxm")).constData(), 0644), 0);
  const QByteArray before = fileBytes(path("roots.qxm"));
  BOOL written = TRUE;
  {
    // The block limits the changed user to this single write.
    const tallix::test::EffectiveUser nobody(tallix::test::kNobodyUser);
    ASSERT_TRUE(nobody.changed());
    written = WriteBackupFile(local(path("roots.qxm")).c_str(), &doc, entry.get(), "neuve");
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(statOf(path("roots.qxm")).st_uid, 0u);
  EXPECT_EQ(fileBytes(path("roots.qxm")), before);
}

TEST_F(BackupFiles, EditChangesOnlyTheDescription) {
  writeBackup(path("a.qxm"), "avant");
  const auto streamsBefore = streamsOf(path("a.qxm"));
  QString readBack;
  script.actions.push_back([&](CFileDialog& d) {
    EXPECT_EQ(d.GetDialog()->windowTitle().toStdString(), "Modifier description");
    // The path is typed into the dialog's file-name edit and Read is clicked, which fills the
    // description from the file.
    d.GetDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path("a.qxm"));
    clickRead(d);
    readBack = backupDialog(d).GetDescriptionEdit()->text();
    backupDialog(d).GetDescriptionEdit()->setText(QStringLiteral("après"));
    pressAccept(d);
  });
  ASSERT_TRUE(EditBackupDescription());
  EXPECT_EQ(readBack.toStdString(), "avant");
  // Editing shows no overwrite question, so the log stays empty.
  EXPECT_TRUE(log.shown.empty());  // no overwrite question here
  std::string description;
  ASSERT_TRUE(ReadBackupDescription(local(path("a.qxm")).c_str(), &description));
  // The stored description is Windows-1252, so it is compared with the encoded text.
  EXPECT_EQ(description, tallix::toCp1252(QStringLiteral("après")));
  // Every stream other than the summary is unchanged.
  EXPECT_EQ(streamsOf(path("a.qxm")), streamsBefore);
}

// The file keeps its description in Windows-1252: a description with a
// character it has no byte for is named back and the dialog stays on it;
// the file changes only once the description can be kept whole.
TEST_F(BackupFiles, EditRefusesADescriptionTheFileCannotKeep) {
  writeBackup(path("a.qxm"), "avant");
  bool stayed = false;
  script.actions.push_back([&](CFileDialog& d) {
    QLineEdit* edit = backupDialog(d).GetDescriptionEdit();
    // "Ж" has no Windows-1252 byte, so this description cannot be kept whole.
    edit->setText(QString::fromUtf8("Ж après"));
    chooseFile(d, path("a.qxm"));
    // The dialog stays shown with focus back on the description edit, and the file still holds the
    // old description.
    stayed = d.GetDialog()->isVisible() && d.GetDialog()->focusWidget() == edit;
    std::string description;
    EXPECT_TRUE(ReadBackupDescription(local(path("a.qxm")).c_str(), &description));
    EXPECT_EQ(description, "avant");
    edit->setText(QStringLiteral("après"));
    pressAccept(d);
  });
  ASSERT_TRUE(EditBackupDescription());
  EXPECT_TRUE(stayed);
  // Exactly one message is shown, and it names the character that cannot be kept.
  EXPECT_EQ(log.texts(), (std::vector<QString>{CLanguageLibrary::FormatMessage(10517, QString::fromUtf8("Ж"))}));
  std::string description;
  ASSERT_TRUE(ReadBackupDescription(local(path("a.qxm")).c_str(), &description));
  // "\xE8" is the Windows-1252 byte for è.
  EXPECT_EQ(description, "apr\xE8s");
}

// An edit of the description that fails at any of its writes leaves the
// file whole: the old description, or the new one once the commit is in,
// and the backup itself untouched.
TEST_F(BackupFiles, AnEditThatFailsAtAnyWriteKeepsTheFileWhole) {
  writeBackup(path("a.qxm"), "avant");
  // The copy is used only to count the writes of one description edit, so the real file is not
  // touched.
  ASSERT_TRUE(QFile::copy(path("a.qxm"), path("probe.qxm")));
  hooks::resetWriteCount();
  ASSERT_TRUE(WriteBackupDescription(local(path("probe.qxm")).c_str(), "apres"));
  const int writes = hooks::writeCount();
  ASSERT_GT(writes, 0);
  auto backupStreams = [&] {
    auto streams = streamsOf(path("a.qxm"));
    // Summary streams are dropped because they carry the description; everything left must never
    // change.
    std::erase_if(streams, [](const auto& s) { return s.first.find("SummaryInformation") != std::string::npos; });
    return streams;
  };
  const auto before = backupStreams();
  // Each pass first resets the description to "avant", then fails after k writes, for every k
  // below the measured count. A reported success must leave "apres". A failure may leave either
  // text, but the file must stay readable with the backup streams unchanged.
  for (int k = 0; k < writes; ++k) {
    ASSERT_TRUE(WriteBackupDescription(local(path("a.qxm")).c_str(), "avant"));
    hooks::failWritesAfter(k, EIO, true);
    const BOOL written = WriteBackupDescription(local(path("a.qxm")).c_str(), "apres");
    hooks::clearWriteFailures();
    std::string description;
    EXPECT_TRUE(ReadBackupDescription(local(path("a.qxm")).c_str(), &description)) << k;
    if (written) EXPECT_EQ(description, "apres") << k;
    else EXPECT_TRUE(description == "avant" || description == "apres") << k << ": " << description;
    EXPECT_EQ(backupStreams(), before) << k;
  }
}

TEST_F(BackupFiles, EditingAFileWithoutBackupInfoChangesNothing) {
  writeBackup(path("a.qxm"), "avant");
  {
    COrvoItemStore store;
    // Deleting the info node leaves a compound file that no longer counts as a backup.
    ASSERT_TRUE(store.Open(local(path("a.qxm")).c_str(), ORVO_SHARE_EXCLUSIVE));
    ASSERT_TRUE(store.DeleteNode(kBackupInfoPath));
    ASSERT_TRUE(store.Commit());
  }
  const QByteArray before = fileBytes(path("a.qxm"));
  script.actions.push_back([&](CFileDialog& d) {
    backupDialog(d).GetDescriptionEdit()->setText(QStringLiteral("après"));
    chooseFile(d, path("a.qxm"));
  });
  // The edit is refused with one message, and the file's bytes do not change.
  EXPECT_FALSE(EditBackupDescription());
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].text, CLanguageLibrary::FormatMessage(61733, path("a.qxm")));
  EXPECT_EQ(fileBytes(path("a.qxm")), before);
}

// Older backups: the library's chain becomes the backup item of its family;
// what the chain or the library reports wrong becomes one message.
TEST_F(BackupFiles, OlderBackupsBecomeEntriesThroughTheLibrary) {
  // The fake library lives for the whole test and puts the previous one back when the test ends.
  FakeOldLibrary library;
  const std::vector<BYTE> image = {1, 2, 3, 4, 5};
  CQXBackupV4Item model;
  model.SetBytes(image.data(), int(image.size()));
  // The model builds the 50-byte memory header that the V4 record carries.
  std::vector<BYTE> memHeader(50);
  ASSERT_TRUE(model.BuildHeader(memHeader.data(), 50));

  // A file that is not a compound file is taken for an older backup.
  QFile old(path("old.qxb"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("older backup");
  old.close();
  library.add("Backup V4", 50, memHeader, image);
  CQXDocEntry* loaded = nullptr;
  ASSERT_TRUE(ReadBackupFile(local(path("old.qxb")).c_str(), &loaded));
  std::unique_ptr<CQXDocEntry> held(loaded);
  auto* v4 = dynamic_cast<CQXBackupV4Item*>(loaded->GetItem());
  ASSERT_TRUE(v4);
  std::vector<BYTE> bytes(image.size());
  ASSERT_TRUE(v4->GetBytes(bytes.data(), int(bytes.size())));
  EXPECT_EQ(bytes, image);
  // The chain handed out is given back exactly once, through its first record.
  EXPECT_EQ(library.freed, std::vector<qxl16_Record*>{library.first()});

  std::vector<BYTE> members[3];
  library.reset();
  for (int i = 0; i < 3; ++i) {
    CQXRawBlock block;
    // Three blocks named X, Y and Z. Only the first record carries the family name "Backup V5".
    // Each record has a 40-byte header and three data bytes.
    block.InitHeader(BYTE(i), std::string(1, char('X' + i)).c_str(), "BKU1", 3);
    members[i] = {BYTE(i), BYTE(i), 7};
    library.add(i == 0 ? "Backup V5" : "", 40,
                std::vector<BYTE>(block.HeaderImage(), block.HeaderImage() + 40), members[i]);
  }
  ASSERT_TRUE(LoadOldBackupFile("v5.qxb", &loaded));
  held.reset(loaded);
  auto* v5 = dynamic_cast<CQXBackupItem*>(loaded->GetItem());
  ASSERT_TRUE(v5);
  ASSERT_EQ(v5->GetBlockList().GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const CQXRawBlock* block = v5->GetBlockList().GetAt(i);
    EXPECT_EQ(block->Name(), std::string(1, char('X' + i)));
    EXPECT_EQ(std::vector<BYTE>(block->GetData(), block->GetData() + block->GetLength()), members[i]);
  }
  EXPECT_TRUE(log.shown.empty());

  // Each case builds a bad chain or sets a library error, and expects one information message with
  // the text the library gives for that id.
  const struct {
    std::function<void()> chain;
    UINT message;
  } failures[] = {
      {[&] { library.add("Backup V4", 39, memHeader, image); }, 61705},
      {[&] { library.add("Backup V4", 50, memHeader, {})->dataLength = 5; }, 61705},
      {[&] { library.add("Backup V6", 50, memHeader, image); }, 61705},
      {[&] {
         // A V5 chain whose second record gives a header length of 50.
         library.add("Backup V5", 40, memHeader, image);
         library.add("", 50, memHeader, image);
       },
       61705},
      {[&] { library.reset(qxl16_CannotOpen); }, 61697},
      {[&] { library.reset(qxl16_NotSupported); }, 10575},
      {[&] { library.reset(qxl16_OutOfMemory); }, 61706},
  };
  for (const auto& f : failures) {
    library.reset();
    log.shown.clear();
    f.chain();
    qxl16_Record* chain = library.first();
    EXPECT_FALSE(LoadOldBackupFile("old.qxb", &loaded));
    EXPECT_EQ(loaded, nullptr);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].text, CLanguageLibrary::LoadString(f.message)) << f.message;
    EXPECT_EQ(log.shown[0].type, UINT(MB_ICONINFORMATION));
    // A chain that was handed out must be given back exactly once, even when loading it fails.
    if (chain) {
      EXPECT_EQ(library.freed, std::vector<qxl16_Record*>{chain}) << f.message;
    }
  }
}

TEST_F(BackupFiles, ReadEmptiesTheEditWithoutASelectedFile) {
  // The description is written as the byte \xe8. Read shows it decoded, as "première".
  writeBackup(path("a.qxm"), "premi\xe8re");
  CQXBackupSaveDialog dialog(QStringLiteral("qxm"), CLanguageLibrary::LoadString(10600));
  showOnFolder(dialog);
  dialog.GetDescriptionEdit()->setText(QStringLiteral("reste"));
  // With no file selected, Read empties the edit, dropping "reste".
  clickRead(dialog);
  EXPECT_TRUE(dialog.GetDescriptionEdit()->text().isEmpty());
  ASSERT_TRUE(clickListedFile(dialog, QStringLiteral("a.qxm")));
  clickRead(dialog);
  EXPECT_EQ(dialog.GetDescriptionEdit()->text().toStdString(), "première");
}

// The send dialog fills the description as soon as a file is selected, without a click on Read.
TEST_F(BackupFiles, SendDialogShowsTheSelectedFilesDescription) {
  writeBackup(path("a.qxm"), "premi\xe8re");
  CQXBackupSendDialog dialog(QStringLiteral("qxm"), CLanguageLibrary::LoadString(10609));
  showOnFolder(dialog);
  EXPECT_EQ(dialog.GetDialog()->windowTitle().toStdString(), "Envoyer fichier de sauvegarde");
  ASSERT_TRUE(clickListedFile(dialog, QStringLiteral("a.qxm")));
  EXPECT_EQ(dialog.GetDescriptionEdit()->text().toStdString(), "première");
}

}  // namespace
