/*
 * Checks the token list file format against byte images built by hand, and checks the code around
 * it. The file's "Table", "Command Tree" and "Token Table Info" streams are compared byte for
 * byte. A damaged table must be refused whole, and a failed write must leave the earlier file in
 * place. A file written over must keep its group and mode, and command lists and the tree
 * selection path must round-trip through the profile. The helpers build little-endian records and
 * read or write one stream through COrvoItemStore and COrvoItemStream. The fixture gives a path in
 * the test data directory, a log of shown messages, and a two-command table with a three-node
 * tree.
 */
#include "tokens/StoredCommandLists.h"
#include "tokens/TokenListFile.h"

#include "services/QXSummaryInfo.h"
#include "classlib/ProfileSettings.h"
#include "classlib/ProgramVersion.h"
#include "datamodel/OrvoItemStore.h"
#include "datamodel/OrvoItemStream.h"
#include "platform/storage/StorageTestHooks.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<BYTE>;

// Appends v least significant byte first, so 0x00A3007F becomes 7F 00 A3 00.
void put32(Bytes* b, DWORD v) {
  for (int i = 0; i < 4; ++i) b->push_back(BYTE(v >> (8 * i)));
}
// A length-prefixed text: a 32-bit byte count, then the bytes with no terminator, so "A" becomes
// 01 00 00 00 41 and "" becomes four zero bytes.
void putText(Bytes* b, const std::string& s) {
  put32(b, DWORD(s.size()));
  b->insert(b->end(), s.begin(), s.end());
}

// Returns the stream's whole contents, or an empty vector when the stream cannot be opened, so
// callers cannot tell a missing stream from an empty one. A failed store open is an EXPECT rather
// than an ASSERT, so the function still returns a value.
Bytes streamBytes(const std::string& path, const char* stream) {
  COrvoItemStore store;
  EXPECT_TRUE(store.Open(path.c_str(), ORVO_OPEN_READONLY));
  COrvoItemStream s(&store);
  if (!s.Open(stream, 1, FALSE)) return {};
  DWORD length = 0;
  s.GetLength(&length);
  Bytes out(length);
  if (length) s.Read(out.data(), length);
  return out;
}

// Writes raw bytes as a file's "Table" stream.
void writeTableStream(const std::string& path, const Bytes& bytes) {
  // The file gets only the "\Token" node and its "Table" stream. This is how the damaged-table
  // test gets a file that has no "Command Tree" stream.
  COrvoItemStore store;
  ASSERT_TRUE(store.Open(path.c_str(), ORVO_OPEN_CREATE | ORVO_SHARE_EXCLUSIVE));
  OrvoNodeInfo f;
  f.SetPath("\\Token");
  f.flags = 1;
  ASSERT_TRUE(store.AddNode(&f));
  COrvoItemStream s(&store);
  ASSERT_TRUE(s.Create("\\Token\\Table", 2, nullptr));
  s.Write(bytes.data(), UINT(bytes.size()));
  s.Close();
  ASSERT_TRUE(store.Commit());
}

// env is declared before path, so it is built first and env.dataFile can be used in path's
// initializer.
class TokenListFile : public ::testing::Test {
 protected:
  tallix::test::TestEnvironment env{tallix::test::TestEnvironment::WithLanguageLibrary};
  tallix::test::MessageLog log;
  std::string path = QFile::encodeName(env.dataFile("QXToken.tok")).toStdString();

  // The 0x7F/0xA3 command is the one that threeNodes' command node refers to through
  // MakeCommandValue(0x7F, 0xA3).
  static CQXCommandTable twoCommands() {
    CQXCommandTable t;
    t.SetCommand(0, 0x41, "A", "a", "");
    t.SetCommand(0x7F, 0xA3, "n", "", "Variable n");
    return t;
  }
  // Each node is {level, label, value, folder}: folder "Maths" at level 1 holding command "n" at
  // level 2, then an empty folder "Vide" back at level 1.
  static CQXCommandTreeNodes threeNodes() {
    return {{1, "Maths", 0, true}, {2, "n", MakeCommandValue(0x7F, 0xA3), false}, {1, "Vide", 0, true}};
  }
};

TEST_F(TokenListFile, StreamsMatchHandWorkedBytes) {
  ASSERT_TRUE(WriteTokenListFileWithTree(path.c_str(), twoCommands(), "FX9850", "CFX-9850G", threeNodes()));
  EXPECT_TRUE(log.shown.empty());

  // The expected table is a 1024-byte header that begins with the words 1024 and 1 and is
  // zero-filled after them. Each record follows as the code and the prefix (0x41 then 0 for "A"),
  // then three texts.
  Bytes table;
  put32(&table, 1024);
  put32(&table, 1);
  table.resize(1024, 0);
  put32(&table, 0x41), put32(&table, 0), putText(&table, "A"), putText(&table, "a"), putText(&table, "");
  put32(&table, 0xA3), put32(&table, 0x7F), putText(&table, "n"), putText(&table, ""), putText(&table, "Variable n");
  // The end record is eight 0xFF bytes and twelve zeros, 20 bytes in all. An empty table is
  // therefore 1024 + 20 = 1044 bytes.
  table.insert(table.end(), 8, 0xFF);
  table.insert(table.end(), 12, 0);
  EXPECT_EQ(streamBytes(path, "\\Token\\Table"), table);

  // Tree records are level, label, value and a zero word. The command node's value is stored as
  // 0x00A3007F, and the list ends with a 0xFFFFFFFF level word.
  Bytes tree;
  put32(&tree, 1), putText(&tree, "Maths"), put32(&tree, 0), put32(&tree, 0);
  put32(&tree, 2), putText(&tree, "n"), put32(&tree, 0x00A3007F), put32(&tree, 0);
  put32(&tree, 1), putText(&tree, "Vide"), put32(&tree, 0), put32(&tree, 0);
  put32(&tree, 0xFFFFFFFF);
  EXPECT_EQ(streamBytes(path, "\\Token\\Command Tree"), tree);

  // The info stream is 84 header bytes and then the version record. The header holds four words,
  // the model name zero-padded to offset 80, and the word 52, which is exactly the 136 - 84 bytes
  // that follow.
  const Bytes info = streamBytes(path, "\\Token\\Token Table Info");
  ASSERT_EQ(info.size(), 136u);
  Bytes head;
  put32(&head, 1), put32(&head, 1), put32(&head, 10), put32(&head, 0);
  head.insert(head.end(), {'F', 'X', '9', '8', '5', '0'});
  head.resize(80, 0);
  put32(&head, 52);
  EXPECT_EQ(Bytes(info.begin(), info.begin() + 84), head);
  VS_FIXEDFILEINFO version;
  ASSERT_TRUE(GetProgramVersion(&version));
  Bytes versionBytes(kVersionRecordSize);
  StoreVersionRecord(version, versionBytes.data());
  EXPECT_EQ(Bytes(info.begin() + 84, info.end()), versionBytes);
  EXPECT_EQ(info[84], 0xBD);  // the record's signature 0xFEEF04BD

  {
    // The summary properties sit in the root storage: a fixed title, and as keywords the model
    // string given as the writer's fourth argument.
    COrvoItemStore store;
    ASSERT_TRUE(store.Open(path.c_str(), ORVO_OPEN_READONLY));
    CQXSummaryInfo summary;
    ASSERT_TRUE(summary.ReadFromStorage(store.GetRootStorage()));
    std::string title, keywords;
    summary.GetTitle(&title);
    summary.GetKeywords(&keywords);
    EXPECT_EQ(title, "TALLIX Table des caract\xE8res calculatrice graphique");
    EXPECT_EQ(keywords, "CFX-9850G");
  }

  // Reading the file back must give both commands, including the description of the prefixed one,
  // and the same three nodes.
  CQXCommandTable back;
  ASSERT_TRUE(ReadCommandTable(path.c_str(), &back));
  QXCOMMANDINFO c;
  ASSERT_TRUE(back.LookupCommand(0x7F, 0xA3, &c));
  EXPECT_STREQ(c.description, "Variable n");
  EXPECT_EQ(back.GetCommandCount(), 2);
  CQXCommandTreeNodes nodes;
  ASSERT_TRUE(ReadCommandTree(path.c_str(), &nodes));
  EXPECT_EQ(nodes, threeNodes());

  // Writing the table alone keeps the tree; the empty table is header + end.
  ASSERT_TRUE(WriteTokenListFile(path.c_str(), CQXCommandTable(), "FX9850", "CFX-9850G"));
  // The empty table is the 1024-byte header plus the 20-byte end record, and the tree stream
  // written earlier is unchanged.
  EXPECT_EQ(streamBytes(path, "\\Token\\Table").size(), 1044u);
  EXPECT_EQ(streamBytes(path, "\\Token\\Command Tree"), tree);
  // An empty tree is only the 0xFFFFFFFF terminator, and writing it leaves the table stream as it
  // was.
  ASSERT_TRUE(WriteCommandTree(path.c_str(), {}));
  EXPECT_EQ(streamBytes(path, "\\Token\\Command Tree"), Bytes(4, 0xFF));
  EXPECT_EQ(streamBytes(path, "\\Token\\Table").size(), 1044u);
}

// Each refusal must leave the caller's table exactly as it was: the "kept" command set beforehand
// is still the only command.
TEST_F(TokenListFile, DamagedTableIsRefusedWhole) {
  // A zeroed header and one record with code 1, with no end record after it.
  Bytes good(1024, 0);
  put32(&good, 1), put32(&good, 0), putText(&good, "x"), putText(&good, ""), putText(&good, "");
  const auto expectRefused = [&](const Bytes& bytes) {
    writeTableStream(path, bytes);
    CQXCommandTable t;
    t.SetCommand(0, 9, "kept", "", "");
    EXPECT_FALSE(ReadCommandTable(path.c_str(), &t));
    EXPECT_EQ(t.GetCommandCount(), 1);
    EXPECT_NE(t.FindCommand(0, 9), nullptr);
  };
  expectRefused(good);  // ends before the end record
  Bytes longText = good;
  // A second record whose last text is 65 bytes long, still with no end record after it.
  put32(&longText, 2), put32(&longText, 0), putText(&longText, "y"), putText(&longText, std::string(65, 'l'));
  expectRefused(longText);
  // 100 bytes do not even reach the 1024-byte header.
  expectRefused(Bytes(100, 0));  // shorter than the header
  // A refused table shows no message.
  EXPECT_TRUE(log.shown.empty());

  // Out-of-range records are skipped, the rest is read.
  Bytes skipped = good;
  // The code 300 does not fit in a byte. That record is dropped, and the "x" record and the end
  // record are still read.
  put32(&skipped, 300), put32(&skipped, 0), putText(&skipped, "z"), putText(&skipped, ""), putText(&skipped, "");
  skipped.insert(skipped.end(), 8, 0xFF);
  skipped.insert(skipped.end(), 12, 0);
  writeTableStream(path, skipped);
  CQXCommandTable t;
  ASSERT_TRUE(ReadCommandTable(path.c_str(), &t));
  EXPECT_EQ(t.GetCommandCount(), 1);

  // No tree stream: 61733, the nodes as they were.
  CQXCommandTreeNodes nodes = threeNodes();
  // The file written by writeTableStream has no tree stream. The read fails, leaves the nodes
  // untouched and shows exactly one message.
  EXPECT_FALSE(ReadCommandTree(path.c_str(), &nodes));
  EXPECT_EQ(nodes, threeNodes());
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_TRUE(log.shown[0].text.startsWith(QStringLiteral("Une erreur inattendue s'est produite lors de la lecture")));
}

TEST_F(TokenListFile, FailedWriteLeavesThePreviousFile) {
  ASSERT_TRUE(WriteTokenListFileWithTree(path.c_str(), twoCommands(), "FX9850", "M", threeNodes()));
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  CQXCommandTable bigger = twoCommands();
  // Adds 200 commands with 300-byte descriptions, about 60 000 more bytes, so the new file is much
  // larger than the one it would replace.
  for (int i = 0; i < 200; ++i) bigger.SetCommand(0xF9, i, "cmd", "list", std::string(300, 'd').c_str());
  // failWritesAfter(0) fails the very first write and failWritesAfter(3) lets three succeed. Both
  // writers must fail in each round.
  for (int writes : {0, 3}) {
    tallix::cfb::testhooks::failWritesAfter(writes, ENOSPC);
    EXPECT_FALSE(WriteTokenListFileWithTree(path.c_str(), bigger, "FX9850", "M", {}));
    EXPECT_FALSE(WriteCommandTree(path.c_str(), {}));
    tallix::cfb::testhooks::clearWriteFailures();
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  // No temporary or partial file may be left beside the original.
  EXPECT_EQ(QDir(env.dataDir()).entryList(QDir::Files), QStringList{QStringLiteral("QXToken.tok")});
  // Four messages: two failing calls in each of the two rounds. The first message names the file.
  ASSERT_EQ(log.shown.size(), 4u);
  EXPECT_TRUE(log.shown[0].text.contains(QString::fromStdString(path)));
}

// Both ways of writing over a token list file (a whole new file, or a copy
// with a new command tree) leave it its group and permissions.
TEST_F(TokenListFile, AFileWrittenOverKeepsItsGroupAndPermissions) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another group needs root";
  // Any group other than the process's own will do. With the same group, a writer that gave the
  // file a default group would pass unnoticed.
  constexpr gid_t kStaff = 50;
  ASSERT_NE(::getegid(), kStaff);
  ASSERT_TRUE(WriteTokenListFileWithTree(path.c_str(), twoCommands(), "FX9850", "M", threeNodes()));
  ASSERT_EQ(::chown(path.c_str(), 0, kStaff), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const auto expectKept = [&](const char* writer) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kStaff) << writer;
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << writer;
  };
  ASSERT_TRUE(WriteTokenListFile(path.c_str(), twoCommands(), "FX9850", "M"));
  expectKept("table");
  ASSERT_TRUE(WriteCommandTree(path.c_str(), {}));
  expectKept("tree");
  EXPECT_TRUE(log.shown.empty());
}

TEST_F(TokenListFile, CommandListsRoundTripThroughTheProfile) {
  const CQXCommandTable t = twoCommands();
  SaveLastUsedCmdList({MakeCommandValue(0x7F, 0xA3), MakeCommandValue(0, 0x41), MakeCommandValue(0xF7, 1)});
  BYTE* data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(AppGetProfileBinary("Token View", "Last Used Cmds", &data, &size));
  // Each value is stored as two bytes, prefix first and then code: 7F A3, 00 41, F7 01.
  EXPECT_EQ(Bytes(data, data + size), (Bytes{0x7F, 0xA3, 0x00, 0x41, 0xF7, 0x01}));
  delete[] data;
  // The code the table lacks is dropped.
  EXPECT_EQ(LoadLastUsedCmdList(t), (std::vector<DWORD>{MakeCommandValue(0x7F, 0xA3), MakeCommandValue(0, 0x41)}));
  // An odd byte count: the trailing 0x7F has no partner, and only the (0, 0x41) pair is loaded.
  const BYTE three[] = {0x00, 0x41, 0x7F};
  AppWriteProfileBinary("Token View", "User def Cmds", three, 3);
  EXPECT_EQ(LoadUserCmdList(t), std::vector<DWORD>{MakeCommandValue(0, 0x41)});
  SaveUserCmdList({});
  EXPECT_TRUE(LoadUserCmdList(t).empty());

  // The path is stored as zero-terminated labels followed by one more zero.
  SaveTreeSelectionPath("Token View", "Cmd Tree Last Item", {"Commandes calculatrice graphique", "Maths"});
  std::vector<BYTE> raw;
  ASSERT_TRUE(tallix::profileBinary("Token View", "Cmd Tree Last Item", &raw));
  const std::string expected = std::string("Commandes calculatrice graphique") + '\0' + "Maths" + '\0' + '\0';
  EXPECT_EQ(std::string(raw.begin(), raw.end()), expected);
  std::vector<std::string> labels;
  ASSERT_TRUE(LoadTreeSelectionPath("Token View", "Cmd Tree Last Item", &labels));
  int matched = 0;
  // The path is matched against the root label and threeNodes. The expected 0 is the index of
  // "Maths" among the nodes.
  EXPECT_TRUE(MatchTreeSelectionPath("Commandes calculatrice graphique", threeNodes(), labels, &matched));
  EXPECT_EQ(matched, 0);
  // An empty path encodes to the single closing zero.
  EXPECT_EQ(EncodeTreeSelectionPath({}), Bytes{0});
}

}  // namespace
