// Whole-file writes beside their target: the file a printer fills, never
// readable by more users than the target is, from its first byte to its
// commit; and every writer's way through links and with groups.
#include "platform/AtomicFile.h"
#include "platform/FileArchive.h"
#include "tests/support/EffectiveUser.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : mode_t(07777);
}

dev_t deviceOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(-1);
}

uid_t ownerOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

bool makeLink(const QString& target, const QString& link) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

gid_t groupOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

QString linkOf(const QString& path) {
  char target[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
  return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

// The three ways the program writes a file whole: a staged file that
// another writer fills by its name (a printer), a write of bytes, and a
// CFile created for writing.
struct Writer {
  const char* name;
  std::function<bool(const QString& target, const QByteArray& bytes)> write;
};

const Writer kWriters[] = {
    {"staged",
     [](const QString& target, const QByteArray& bytes) {
       tallix::StagedFile staged(target);
       return !staged.path().isEmpty() && tallix::test::writeFileContents(staged.path(), bytes) && staged.Commit();
     }},
    {"atomic", [](const QString& target, const QByteArray& bytes) { return tallix::writeFileAtomically(target, bytes); }},
    {"cfile",
     [](const QString& target, const QByteArray& bytes) {
       CFile file;
       if (!file.Open(QFile::encodeName(target).constData(), CFile::modeCreate | CFile::modeWrite)) return false;
       file.Write(bytes.constData(), UINT(bytes.size()));
       file.Close();
       return true;
     }},
};

// The usual umask for the test's length.
class Umask022 {
 public:
  Umask022() : before_(::umask(022)) {}
  ~Umask022() { ::umask(before_); }

 private:
  mode_t before_;
};

TEST(StagedFile, IsReadableOnlyAsTheTargetIsUntilItIsWhole) {
  const Umask022 umask;
  QTemporaryDir dir;
  const QString kept = dir.filePath(QStringLiteral("kept.pdf")), shared = dir.filePath(QStringLiteral("shared.pdf")),
                fresh = dir.filePath(QStringLiteral("fresh.pdf"));
  ASSERT_TRUE(tallix::test::writeFileContents(kept, "old"));
  ASSERT_TRUE(tallix::test::writeFileContents(shared, "old"));
  ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0600), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
  // Target, mode of the staged file while it is filled, mode once committed.
  const struct {
    QString target;
    mode_t staged, committed;
  } cases[] = {{kept, 0600, 0600}, {shared, 0640, 0640}, {fresh, 0600, 0644}};
  for (const auto& c : cases) {
    tallix::StagedFile staged(c.target);
    ASSERT_FALSE(staged.path().isEmpty());
    EXPECT_EQ(modeOf(staged.path()), c.staged) << c.target.toStdString();
    ASSERT_TRUE(tallix::test::writeFileContents(staged.path(), "new"));
    ASSERT_TRUE(staged.Commit());
    EXPECT_EQ(modeOf(c.target), c.committed) << c.target.toStdString();
  }
}

// Written through a chain of links, each relative to its own folder, the
// file at the chain's end is replaced and every link stays as it was.
TEST(AtomicWrites, ReplaceTheFileAtTheEndOfAChainOfLinks) {
  QTemporaryDir dir;
  const QDir root(dir.path());
  ASSERT_TRUE(root.mkpath(QStringLiteral("sub")) && root.mkpath(QStringLiteral("other")));
  const QString real = root.filePath(QStringLiteral("sub/real.pdf"));
  const struct {
    QString link, target;
  } links[] = {{root.filePath(QStringLiteral("other/link1")), QStringLiteral("../link2")},
               {root.filePath(QStringLiteral("link2")), QStringLiteral("link3")},
               {root.filePath(QStringLiteral("link3")), QStringLiteral("sub/real.pdf")}};
  for (const auto& l : links)
    ASSERT_EQ(::symlink(QFile::encodeName(l.target).constData(), QFile::encodeName(l.link).constData()), 0);
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(tallix::test::writeFileContents(real, "old print"));
    ASSERT_TRUE(w.write(links[0].link, QByteArray("new print ") + w.name));
    EXPECT_EQ(tallix::test::fileContents(real), QByteArray("new print ") + w.name);
    for (const auto& l : links) EXPECT_EQ(linkOf(l.link), l.target) << l.link.toStdString();
    for (const QString& folder : {dir.path(), root.filePath(QStringLiteral("sub")), root.filePath(QStringLiteral("other"))})
      EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".real")), QStringList());
    QFile::remove(real);
  }
}

using tallix::test::EffectiveUser;
using tallix::test::kNobodyUser;

// The new file has the target's group with its permissions, while it is
// filled and once in place: the target's group keeps its rights and the
// writer's own gains none. A writer who may not give it that group (one not
// in it) leaves it the owner's rights alone.
TEST(AtomicWrites, GiveTheTargetsGroupOrOnlyTheOwnersRights) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another group, and writing as another user, needs root";
  constexpr gid_t kStaff = 50;
  ASSERT_NE(::getegid(), kStaff);
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  const QString target = dir.filePath(QStringLiteral("shared.pdf"));
  const QByteArray native = QFile::encodeName(target);
  auto makeTarget = [&](mode_t mode) {
    return tallix::test::writeFileContents(target, "old") && ::chown(native.constData(), 0, kStaff) == 0 &&
           ::chmod(native.constData(), mode) == 0;
  };
  {
    ASSERT_TRUE(makeTarget(0640));
    tallix::StagedFile staged(target);
    ASSERT_FALSE(staged.path().isEmpty());
    EXPECT_EQ(groupOf(staged.path()), kStaff);
    EXPECT_EQ(modeOf(staged.path()), 0640u);
  }
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(makeTarget(0640));
    ASSERT_TRUE(w.write(target, "new"));
    EXPECT_EQ(groupOf(target), kStaff);
    EXPECT_EQ(modeOf(target), 0640u);

    // Written by a user not in the target's group (which lets anyone write).
    ASSERT_TRUE(makeTarget(0666));
    bool written = false;
    {
      const EffectiveUser nobody(kNobodyUser);
      ASSERT_TRUE(nobody.changed());
      written = w.write(target, "new");
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(tallix::test::fileContents(target), "new");
    EXPECT_NE(groupOf(target), kStaff);
    EXPECT_EQ(modeOf(target), 0600u);
  }
}

// A link in a linked folder that climbs out of it (`sub` -> .../deep/inner,
// `inner/link` -> ../t.pdf) leads where the system leads: to deep/t.pdf.
// The file is staged beside that one, in the folder the system found, so
// that its rename never crosses into another file system; the cases run
// with the linked folder on the test's own file system and, where one is
// at hand, on another (/dev/shm).
TEST(AtomicWrites, FollowALinkThatClimbsOutOfALinkedFolderAsTheSystemDoes) {
  QTemporaryDir dir;
  QTemporaryDir shm(QStringLiteral("/dev/shm/tallix-writes-XXXXXX"));
  QStringList elsewheres = {dir.filePath(QStringLiteral("elsewhere"))};
  if (shm.isValid() && deviceOf(shm.path()) != deviceOf(dir.path())) elsewheres << shm.path();
  for (int i = 0; i < elsewheres.size(); ++i) {
    const QDir elsewhere(elsewheres[i]);
    SCOPED_TRACE(elsewhere.path().toStdString());
    ASSERT_TRUE(elsewhere.mkpath(QStringLiteral("deep/inner")));
    const QDir work(dir.filePath(QStringLiteral("work%1").arg(i)));
    ASSERT_TRUE(work.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(makeLink(elsewhere.filePath(QStringLiteral("deep/inner")), work.filePath(QStringLiteral("sub"))));
    ASSERT_TRUE(makeLink(QStringLiteral("../t.pdf"), elsewhere.filePath(QStringLiteral("deep/inner/link"))));
    const QString through = work.filePath(QStringLiteral("sub/link"));
    const QString real = QFileInfo(elsewhere.filePath(QStringLiteral("deep"))).canonicalFilePath() + QStringLiteral("/t.pdf");
    {
      tallix::StagedFile staged(through);
      ASSERT_FALSE(staged.path().isEmpty());
      EXPECT_EQ(QFileInfo(staged.path()).path().toStdString(), QFileInfo(real).path().toStdString());
      EXPECT_EQ(staged.target().toStdString(), real.toStdString());
    }
    for (const Writer& w : kWriters) {
      SCOPED_TRACE(w.name);
      EXPECT_TRUE(w.write(through, QByteArray("print ") + w.name));
      EXPECT_EQ(tallix::test::fileContents(real), QByteArray("print ") + w.name);
      EXPECT_EQ(linkOf(elsewhere.filePath(QStringLiteral("deep/inner/link"))).toStdString(), "../t.pdf");
      EXPECT_EQ(work.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("sub")});
    }
  }
}

// A chain of links that comes back on itself names no file: every writer
// refuses it, at once, and leaves every link as it was.
TEST(AtomicWrites, RefuseAChainOfLinksThatLoops) {
  QTemporaryDir dir;
  const QString a = dir.filePath(QStringLiteral("a.pdf")), b = dir.filePath(QStringLiteral("b.pdf"));
  ASSERT_TRUE(makeLink(QStringLiteral("b.pdf"), a));
  ASSERT_TRUE(makeLink(QStringLiteral("./a.pdf"), b));
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    EXPECT_FALSE(w.write(a, "print"));
    EXPECT_EQ(linkOf(a), QStringLiteral("b.pdf"));
    EXPECT_EQ(linkOf(b), QStringLiteral("./a.pdf"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
  }
}

// Every name the folder takes can be written, up to its longest, whatever
// the width of its characters and the length of its suffix: the file staged
// beside it is hidden, has a name the folder takes that reads back as it was
// made (cut before a character, never inside one), and differs from another
// staged at once for the same name. A name longer than the folder takes is
// refused; nothing is left beside the target either way.
TEST(AtomicWrites, WriteEveryNameTheFolderTakes) {
  QTemporaryDir dir;
  const qsizetype longest = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
  ASSERT_GT(longest, 20);
  const auto entries = [&] { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot); };
  // `head`, then 'a's and `unit`s up to `length` bytes less `tail`, then `tail`.
  const auto nameOf = [](const QByteArray& head, const QByteArray& unit, const QByteArray& tail, qsizetype length) {
    const qsizetype body = length - head.size() - tail.size();
    return head + QByteArray(body % unit.size(), 'a') + unit.repeated(body / unit.size()) + tail;
  };
  const QByteArray units[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"};  // a, é, €, a clef
  const std::pair<QByteArray, QByteArray> shapes[] = {{"", ".pdf"}, {"", ""}, {"x.", ""}, {".", ""}};
  for (const qsizetype length : {longest - 9, longest - 5, longest - 1, longest}) {
    for (const QByteArray& unit : units) {
      for (const auto& [head, tail] : shapes) {
        const QByteArray name = nameOf(head, unit, tail, length);
        ASSERT_EQ(name.size(), length);
        const QString target = dir.filePath(QFile::decodeName(name));
        SCOPED_TRACE(name.toStdString());
        {
          tallix::StagedFile one(target), other(target);
          ASSERT_FALSE(one.path().isEmpty());
          ASSERT_FALSE(other.path().isEmpty());
          EXPECT_NE(one.path(), other.path());
          const QByteArray staged = QFile::encodeName(QFileInfo(one.path()).fileName());
          EXPECT_TRUE(staged.startsWith('.'));
          EXPECT_LE(staged.size(), longest);
          EXPECT_EQ(QString::fromUtf8(staged).toUtf8(), staged);
          EXPECT_EQ(QFileInfo(one.path()).path(), QFileInfo(target).path());
        }
        for (const Writer& w : kWriters) {
          SCOPED_TRACE(w.name);
          EXPECT_TRUE(w.write(target, QByteArray("long ") + w.name));
          EXPECT_EQ(tallix::test::fileContents(target), QByteArray("long ") + w.name);
          EXPECT_EQ(entries(), QStringList{QFile::decodeName(name)});
        }
        ASSERT_TRUE(QFile::remove(target));
      }
    }
  }
  const QString tooLong = dir.filePath(QFile::decodeName(QByteArray(longest + 1, 'a')));
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    EXPECT_FALSE(w.write(tooLong, "long"));
    EXPECT_EQ(entries(), QStringList());
  }
}

// What is at the path and is no regular file, or a file that its writer may
// not write, is never replaced: a FIFO is not even opened (nothing waits for
// a partner), a file without any write permission is write-protected for
// every writer, and a user allowed to write into the folder but not the file
// leaves the file its owner's.
TEST(AtomicWrites, LeaveAloneWhatIsNoFileOrMayNotBeWritten) {
  QTemporaryDir dir;
  tallix::test::FifoWatch fifo(dir.filePath(QStringLiteral("pipe.pdf")));
  ASSERT_TRUE(fifo.made());
  const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
  ASSERT_TRUE(tallix::test::writeFileContents(locked, "old"));
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    EXPECT_FALSE(fifo.openedDuring([&] { EXPECT_FALSE(w.write(QFile::decodeName(fifo.path()), "print")); }));
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.path(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(w.write(locked, "print"));
    EXPECT_EQ(tallix::test::fileContents(locked), "old");
  }
  if (::geteuid() != 0) GTEST_SKIP() << "writing as another user needs root";
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  const QString roots = dir.filePath(QStringLiteral("roots.pdf"));
  ASSERT_TRUE(tallix::test::writeFileContents(roots, "old"));
  ASSERT_EQ(::chmod(QFile::encodeName(roots).constData(), 0644), 0);
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    bool written = true;
    {
      const EffectiveUser nobody(kNobodyUser);
      ASSERT_TRUE(nobody.changed());
      written = w.write(roots, "print");
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ownerOf(roots), 0u);
    EXPECT_EQ(tallix::test::fileContents(roots), "old");
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

// A write can last: what another program puts at the path meanwhile is
// looked at when the write ends, and what the rules refuse is left alone as
// it would have been at the start. The commit fails with the reason, the
// staged file is gone at once, and nothing else is touched: a file made
// write-protected keeps its bytes and mode, a FIFO put where there was
// nothing stays a FIFO (never opened), and a link put in place of the file
// (which now leads elsewhere) stays a link with its file as it was.
TEST(StagedFile, LeavesAloneWhatTheRulesRefuseWhenTheWriteEnds) {
  QTemporaryDir dir;
  const auto entries = [&] {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  };
  const QString locked = dir.filePath(QStringLiteral("locked.bin"));
  ASSERT_TRUE(tallix::test::writeFileContents(locked, "old"));
  {
    tallix::StagedFile staged(locked);
    ASSERT_TRUE(staged.Write("new bytes"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    QString error;
    EXPECT_FALSE(staged.Commit(&error));
    EXPECT_EQ(error, locked + QStringLiteral(" est protégé en écriture"));
    EXPECT_EQ(staged.failure(), error);
    EXPECT_TRUE(staged.path().isEmpty());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("locked.bin")});
  }
  EXPECT_EQ(tallix::test::fileContents(locked), "old");
  EXPECT_EQ(modeOf(locked), 0444u);

  const QString pipe = dir.filePath(QStringLiteral("pipe.bin"));
  {
    tallix::StagedFile staged(pipe);
    ASSERT_TRUE(staged.Write("new bytes"));
    tallix::test::FifoWatch fifo(pipe);
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(fifo.openedDuring([&] { EXPECT_FALSE(staged.Commit()); }));
    EXPECT_EQ(staged.failure(), pipe + QStringLiteral(" n'est pas un fichier ordinaire"));
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.path(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("locked.bin"), QStringLiteral("pipe.bin")}));
  }

  const QString moved = dir.filePath(QStringLiteral("moved.bin"));
  ASSERT_TRUE(tallix::test::writeFileContents(moved, "old"));
  {
    tallix::StagedFile staged(moved);
    ASSERT_TRUE(staged.Write("new bytes"));
    ASSERT_TRUE(QFile::remove(moved));
    ASSERT_TRUE(makeLink(QStringLiteral("locked.bin"), moved));
    EXPECT_FALSE(staged.Commit());
    EXPECT_TRUE(staged.path().isEmpty());
  }
  EXPECT_EQ(linkOf(moved), QStringLiteral("locked.bin"));
  EXPECT_EQ(tallix::test::fileContents(locked), "old");
  EXPECT_EQ(entries(), (QStringList{QStringLiteral("locked.bin"), QStringLiteral("moved.bin")}));
}

}  // namespace
