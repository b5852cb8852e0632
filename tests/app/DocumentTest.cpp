// The document: its two records, the default folders of each family,
// opening (refused versions, write-protected files, old files through the
// import). Saving is in DocumentSaveTest.cpp.
#include "app/DocManagerEx.h"
#include "app/OldFileImport.h"
#include "app/QXDoc.h"
#include "app/QXMainFrame.h"
#include "app/QXSingleDocTemplate.h"
#include "app/QXTreeView.h"
#include "charset/Cp1252.h"
#include "classlib/ProgramVersion.h"
#include "datamodel/OrvoItemStore.h"
#include "datamodel/OrvoItemStream.h"
#include "platform/ByteOrder.h"
#include "platform/FrameWnd.h"
#include "platform/LanguageLibrary.h"
#include "platform/WinApp.h"
#include "tests/app/DocumentFixture.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/FileDialogScript.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace tallix::test;
using namespace documenttest;

namespace {

// Returns the four bytes of v, least significant first, so that expected records can be built byte
// for byte; for example, le32(2) gives the bytes 02 00 00 00.
QByteArray le32(DWORD v) {
  BYTE b[4];
  PutLittleEndian32(b, v);
  return QByteArray(reinterpret_cast<const char*>(b), 4);
}

// Returns the text followed by NUL bytes up to exactly size bytes, and cuts a longer text down to
// size; for example, padded("\\Calculator", 256) gives the 11 characters of the path and then 245
// zeros.
QByteArray padded(const char* text, int size) {
  QByteArray bytes(text);
  bytes.resize(size, '\0');
  return bytes;
}

// The paths of the tree's entries, depth first.
QStringList treePaths(CQXTreeView* tree) {
  QStringList out;
  CTreeCtrl& ctrl = tree->GetTreeCtrl();
  // The walk is held in a std::function so that it can call itself; each entry is recorded before
  // its children and its later siblings, which gives the depth-first order the tests compare
  // against.
  std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
    for (; item; item = ctrl.GetNextSiblingItem(item)) {
      char path[256];
      tree->GetItemPath(item, path, sizeof path);
      out << QString::fromLatin1(path);
      walk(ctrl.GetChildItem(item));
    }
  };
  // The walk starts at the root and also visits the root's own siblings, so every top-level entry
  // is listed.
  walk(ctrl.GetRootItem());
  return out;
}

// Files two programs into the new document, as a converter does.
class StandInImport : public CQXOldFileImport {
 public:
  // The handle handed back is the importer itself, and the other calls ignore it.
  int Open(const char*, void** handle) override {
    *handle = this;
    return 0;
  }
  int GetCalcName(void*, char* buffer, UINT size) override {
    std::strncpy(buffer, "CFX-9850G", size);
    return 0;
  }
  int GetCalcType(void*, char* buffer, UINT size) override {
    std::strncpy(buffer, type, size);
    return 0;
  }
  void Close(void*) override { ++closed; }
  // Files two programs through the document's own item store and reports none skipped; it returns
  // 0 as soon as a stream cannot be created.
  int Convert(void*, BOOL, CQXDoc* doc, int* skipped) override {
    *skipped = 0;
    for (const char* name : {"\\Calculator\\Program\\ONE", "\\Calculator\\Program\\TWO"}) {
      COrvoItemStream stream(doc->GetItemStore());
      // name + 20 skips the 20 characters of "\\Calculator\\Program\\", so the text passed for the
      // first program is "ONE" and for the second "TWO".
      if (!stream.Create(name, 2, name + 20)) return 0;
      stream.Write("data", 4);
    }
    return 1;
  }
  // Public so that a test can switch it to a type the program does not serve; closed counts the
  // Close calls.
  const char* type = "FX9850";
  int closed = 0;
};

// Another instance with the document TALLIX_PEER_FILE open, until its
// standard input closes. Run by the test of a locked file in a second
// process of this binary.
TEST(DocumentPeer, DISABLED_HoldTheDocumentUntilStdinCloses) {
  // The DISABLED_ prefix keeps GoogleTest from running this in a normal run, so it runs only when
  // a second process names it.
  TestEnvironment env(TestEnvironment::WithLanguageLibrary);
  MessageLog messages;
  CWinApp app;
  app.m_pDocManager = std::make_unique<CDocManagerEx>();
  app.AddDocTemplate(new CQXSingleDocTemplate(128, 128, 135, RUNTIME_CLASS(CQXDoc), RUNTIME_CLASS(CQXMainFrame),
                                              RUNTIME_CLASS(CQXTreeView)));
  ASSERT_TRUE(app.OpenDocumentFile(qEnvironmentVariable("TALLIX_PEER_FILE")));
  // Keeps the document, and with it its file, open until the parent closes this process's standard
  // input; the window is then destroyed and deferred deletions flushed so that the file is let go.
  servePeerUntilStdinCloses();
  app.m_pMainWnd->DestroyWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Document, NewDocumentsCarryTheirRecordsAndTheFoldersOfTheirFamily) {
  ASSERT_TRUE(doc);
  VS_FIXEDFILEINFO version{};
  ASSERT_TRUE(GetProgramVersion(&version));
  BYTE versionBytes[kVersionRecordSize];
  StoreVersionRecord(version, versionBytes);
  // The expected view state: the path padded to 256 bytes, followed by the 32-bit values 2 and 1.
  const QByteArray viewState = padded("\\Calculator", 256) + le32(2) + le32(1);
  for (const char* type : {"FX9850", "FXALGEBRA20"}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(doc->NewDocumentForCalculator("Model", type));
    // The expected document record is 136 bytes: four 32-bit values (16 bytes), the type padded to
    // 64, the length 52 (4 bytes), then the 52 bytes of the version record.
    const QByteArray info = le32(1) + le32(1) + le32(10) + le32(1024) + padded(type, 64) + le32(52) +
                            QByteArray(reinterpret_cast<const char*>(versionBytes), 52);
    EXPECT_EQ(readStream(doc->GetItemStore(), kDocInfoPath), info);
    EXPECT_EQ(readStream(doc->GetItemStore(), kViewStatePath), viewState);
    // One more than the fourth value of the record, 1024.
    EXPECT_EQ(doc->NextUniqueNumber(), 1025u);
  }
  // The newer family's tree.
  CQXTreeView* tree = doc->GetTreeView();
  QStringList top;
  // Entries with exactly two backslashes are the children of \Calculator; mid(12) drops
  // "\\Calculator\\", so "\\Calculator\\Program" becomes "Program".
  for (const QString& p : treePaths(tree))
    if (p.count(QLatin1Char('\\')) == 2) top << p.mid(12);
  // In the store's order: folders before items.
  EXPECT_EQ(top, QStringList({"Program", "Matrix", "List", "Y=Data", "File", "VWin", "Equation", "Picture", "Memory",
                              "Display", "Variable", "FMemV5"}));
  COrvoItemStore* store = doc->GetItemStore();
  auto node = [&](const char* p) {
    OrvoNodeInfo n;
    EXPECT_TRUE(store->GetNodeInfo(p, &n)) << p;
    // Turns a node into "description|valueB|flags", with the description decoded from Cp1252 so
    // that accented names compare as Unicode.
    return QStringLiteral("%1|%2|%3").arg(tallix::fromCp1252(n.description)).arg(n.valueB).arg(n.flags);
  };
  EXPECT_EQ(node("\\Calculator"), "Model|0|1");
  EXPECT_EQ(node("\\Calculator\\Program"), "Programmes|4001|33");
  EXPECT_EQ(node("\\Calculator\\Matrix\\Mat_Z"), "Matrice Z|5004|0");
  EXPECT_EQ(node("\\Calculator\\File\\File3"), "Fichier de listage 3|0|1");
  EXPECT_EQ(node("\\Calculator\\File\\File6\\List20"), "Liste 20|5005|0");
  EXPECT_EQ(node("\\Calculator\\VWin\\VMem6"), QString::fromUtf8("Fenêtre de visualisation 6|5006|0"));
  EXPECT_EQ(node("\\Calculator\\Y=Data\\VWinRight"), QString::fromUtf8("Fenêtre de visualisation (à droite)|5006|0"));
  EXPECT_EQ(node("\\Calculator\\Memory\\E-CON"), "EA-100 Controller|5028|0");
  EXPECT_EQ(node("\\Calculator\\Display"), QString::fromUtf8("Copies d'écrans|4017|1"));
  // The loop ended on FXALGEBRA20, so these checks and the count of 246 entries are that family's
  // tree.
  EXPECT_EQ(tree->GetTreeCtrl().GetCount(), 246u);

  // The FX9850 family has a smaller tree of 114 entries, without VWinRight or List7.
  ASSERT_TRUE(doc->NewDocumentForCalculator("Model", "FX9850"));
  store = doc->GetItemStore();
  EXPECT_EQ(node("\\Calculator\\Matrix\\MatA"), "Matrice A|4004|0");
  EXPECT_EQ(node("\\Calculator\\Variable"), "Variables|4010|0");
  EXPECT_EQ(node("\\Calculator\\Memory\\GMem\\GMem6"), QString::fromUtf8("Mémoire de graphes 6|4015|0"));
  EXPECT_FALSE(hasNode(store, "\\Calculator\\Y=Data\\VWinRight"));
  EXPECT_FALSE(hasNode(store, "\\Calculator\\List\\List7"));
  EXPECT_EQ(doc->GetTreeView()->GetTreeCtrl().GetCount(), 114u);

  ASSERT_TRUE(doc->NewDocumentForCalculator("Model", "FX7400"));
  EXPECT_EQ(treePaths(doc->GetTreeView()),
            QStringList({"\\Calculator", "\\Calculator\\Program", "\\Calculator\\List", "\\Calculator\\List\\List1",
                         "\\Calculator\\List\\List2", "\\Calculator\\List\\List3", "\\Calculator\\List\\List4",
                         "\\Calculator\\List\\List5", "\\Calculator\\List\\List6", "\\Calculator\\Y=Data",
                         "\\Calculator\\Y=Data\\GraphFunctions", "\\Calculator\\Y=Data\\VWin",
                         "\\Calculator\\Y=Data\\GraphFactor", "\\Calculator\\Y=Data\\TableRange", "\\Calculator\\VWin",
                         "\\Calculator\\VWin\\VWin1", "\\Calculator\\Display", "\\Calculator\\Variable"}));
  EXPECT_TRUE(messages.shown.empty());

  // An unknown type gives the default calculator, with a word.
  ASSERT_TRUE(doc->NewDocumentForCalculator("Other", "TI83"));
  std::string name, type;
  doc->GetCalculatorName(&name);
  doc->GetCalculatorType(&type);
  EXPECT_EQ(name, "CFX-9850G");
  EXPECT_EQ(type, "FX9850");
  EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::LoadString(10512)});
}

TEST_F(Document, RefusedVersionsNameTheWriterAndEndInANewDocument) {
  // Offset 84 is where the 52 version bytes start, after 16 bytes of values, 64 of type and 4 of
  // length. The record claims version 2, and the writer's halves 3,4 and 5,6 are expected to read
  // as "3.4.5".
  writeWithInfo("v2.qxd", [](QByteArray& info) {
    PutLittleEndian32(reinterpret_cast<BYTE*>(info.data()), 2);
    PutLittleEndian32(reinterpret_cast<BYTE*>(info.data()) + 84 + 8, 3 << 16 | 4);
    PutLittleEndian32(reinterpret_cast<BYTE*>(info.data()) + 84 + 12, 5 << 16 | 6);
  });
  // Version 0 and, on the next line, a third value of 9 instead of 10 are both refused with the
  // plain message 10506.
  writeWithInfo("v0.qxd", [](QByteArray& info) { PutLittleEndian32(reinterpret_cast<BYTE*>(info.data()), 0); });
  writeWithInfo("v1.qxd", [](QByteArray& info) { PutLittleEndian32(reinterpret_cast<BYTE*>(info.data()) + 8, 9); });
  messages.shown.clear();
  for (const char* name : {"v2.qxd", "v0.qxd", "v1.qxd"}) {
    EXPECT_FALSE(open(QString::fromLatin1(name)));
    // Each refusal ends in a fresh untitled document that is unmodified and whose store is open,
    // not in the half-opened file.
    EXPECT_TRUE(doc->GetPathName().isEmpty()) << name;
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("sans nom"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->GetItemStore()->IsOpen());
  }
  EXPECT_EQ(messages.texts(),
            (std::vector<QString>{CLanguageLibrary::FormatMessage(10507, path("v2.qxd"), QStringLiteral("3.4.5")),
                                  CLanguageLibrary::LoadString(10506), CLanguageLibrary::LoadString(10506)}));

  // A file that cannot even be probed leaves the document as it was.
  addProgram("KEEP");
  messages.shown.clear();
  // The first message shown is the question about unsaved changes, which gets IDNO; the second, at
  // index 1, is the error checked below.
  messages.answers = {IDNO};  // the changes are not saved
  EXPECT_FALSE(open(QStringLiteral("missing.qxd")));
  EXPECT_TRUE(hasNode(doc->GetItemStore(), "\\Calculator\\Program\\KEEP"));
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].text, CLanguageLibrary::FormatMessage(61729, path("missing.qxd")));
  // So does a FIFO, which no open is ever made to wait for.
  FifoWatch fifo(path(QStringLiteral("pipe.qxd")));
  ASSERT_TRUE(fifo.made());
  messages.shown.clear();
  messages.answers = {IDNO};
  // openedDuring reports whether the FIFO was opened at all; opening it for reading would block
  // until a writer appeared.
  EXPECT_FALSE(fifo.openedDuring([&] { EXPECT_FALSE(open(QStringLiteral("pipe.qxd"))); }));
  EXPECT_TRUE(hasNode(doc->GetItemStore(), "\\Calculator\\Program\\KEEP"));
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].text, CLanguageLibrary::LoadString(61697));
  // And so does a file larger than any document.
  QFile huge(path(QStringLiteral("huge.qxd")));
  // One byte over kMaxCompoundFileSize, so the size alone decides the refusal.
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(kMaxCompoundFileSize + 1)));
  huge.close();
  messages.shown.clear();
  messages.answers = {IDNO};
  EXPECT_FALSE(open(QStringLiteral("huge.qxd")));
  EXPECT_TRUE(hasNode(doc->GetItemStore(), "\\Calculator\\Program\\KEEP"));
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].text, CLanguageLibrary::LoadString(61697));
}

TEST_F(Document, AFileAnotherInstanceHoldsIsNamedWithThatInstance) {
  ASSERT_TRUE(saveAs(QStringLiteral("held.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  QProcess peer;
  // The peer is this same binary running the disabled test above, with the file's path in
  // TALLIX_PEER_FILE.
  ASSERT_TRUE(startPeerTest(peer, QStringLiteral("DocumentPeer.DISABLED_HoldTheDocumentUntilStdinCloses"),
                            QStringLiteral("TALLIX_PEER_FILE"), path("held.qxd")));
  messages.shown.clear();
  EXPECT_FALSE(open(QStringLiteral("held.qxd")));
  // Closing standard input lets the peer let go of the file and exit; the test waits for it up to
  // 5000 ms.
  peer.closeWriteChannel();
  peer.waitForFinished(5000);
  // Message 10511 names the file and the window title of the instance that holds it.
  EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::FormatMessage(
                                  10511, path("held.qxd"), QStringLiteral("held.qxd - TALLIX PROFESSIONAL"))});
  EXPECT_TRUE(doc->GetItemStore()->IsOpen());
  EXPECT_TRUE(doc->GetPathName().isEmpty());

  // The file this document holds itself opens again: the document lets go first.
  ASSERT_TRUE(open(QStringLiteral("held.qxd")));
  addProgram("MINE");
  ASSERT_TRUE(doc->OnSaveDocument(path("held.qxd")));
  ASSERT_TRUE(open(QStringLiteral("held.qxd")));
  EXPECT_TRUE(hasNode(doc->GetItemStore(), "\\Calculator\\Program\\MINE"));
  EXPECT_FALSE(doc->IsReadOnly());
}

// Neither Save As nor an import's "Yes" replaces a document another running
// copy holds: that copy's later saves would be lost in the replaced file.
TEST_F(Document, ADocumentAnotherInstanceHoldsIsNotReplaced) {
  ASSERT_TRUE(saveAs(QStringLiteral("held.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  const QByteArray before = fileContents(path("held.qxd"));
  ASSERT_TRUE(writeFileContents(path("held.qxi"), "old data"));
  StandInImport import;
  CQXOldFileImport* previous = SetOldFileImport(&import);
  QProcess peer;
  ASSERT_TRUE(startPeerTest(peer, QStringLiteral("DocumentPeer.DISABLED_HoldTheDocumentUntilStdinCloses"),
                            QStringLiteral("TALLIX_PEER_FILE"), path("held.qxd")));
  addProgram("NEW");
  messages.shown.clear();
  // The save is refused because the peer holds the file; the document keeps its changes and stays
  // untitled.
  EXPECT_FALSE(saveAs(QStringLiteral("held.qxd")));  // 10155 answered "Oui"
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(doc->GetPathName().isEmpty());
  const QString denied = CLanguageLibrary::FormatMessage(61697, path("held.qxd"));
  EXPECT_EQ(messages.shown.back().text, denied);

  messages.shown.clear();
  // The first answer keeps the changes out of the way; the second agrees to replace held.qxd with
  // the import, which must still fail with the same denial.
  messages.answers = {IDNO, IDYES};  // the changes are not kept; the import replaces
  EXPECT_FALSE(open(QStringLiteral("held.qxi")));
  peer.closeWriteChannel();
  peer.waitForFinished(5000);
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown.back().text, denied);
  // The held file is byte for byte as before, so neither attempt truncated it.
  EXPECT_EQ(fileContents(path("held.qxd")), before);
  SetOldFileImport(previous);
}

TEST_F(Document, AWriteProtectedFileOpensForReadingAndSavesOnlyElsewhere) {
  ASSERT_TRUE(saveAs(QStringLiteral("ro.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  // Read permission only, for owner, group and others.
  ASSERT_TRUE(QFile::setPermissions(path("ro.qxd"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  const QByteArray before = fileContents(path("ro.qxd"));
  messages.shown.clear();
  ASSERT_TRUE(open(QStringLiteral("ro.qxd")));
  EXPECT_TRUE(doc->IsReadOnly());
  EXPECT_EQ(messages.texts(), std::vector<QString>{CLanguageLibrary::FormatMessage(10573, path("ro.qxd"))});
  addProgram("NEW");
  // Save asks for a name; picking the protected file itself is refused.
  FileDialogScript script;
  script.actions.push_back([&](CFileDialog& d) { chooseFile(d, path("ro.qxd")); });
  messages.answers = {IDYES};  // replace it?
  // Saving asks for a name through the scripted dialog, and choosing ro.qxd and answering IDYES to
  // replace it is still refused, so the document stays modified.
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(saveAs(QStringLiteral("copy.qxd")));
  EXPECT_FALSE(doc->IsReadOnly());
  EXPECT_EQ(fileContents(path("ro.qxd")), before);
  EXPECT_TRUE(fileHasNode(QStringLiteral("copy.qxd"), "\\Calculator\\Program\\NEW"));
}

TEST_F(Document, OldFilesAreImportedUnderTheirDocumentName) {
  StandInImport import;
  CQXOldFileImport* previous = SetOldFileImport(&import);
  // The import target keeps the stem and the case of the old extension, so A.QXI gives A.QXD and
  // a.qxi gives a.qxd; other extensions, as in x.dat, give .qxd.
  for (const auto& [from, to] : {std::pair{"A.QXI", "A.QXD"}, {"a.qxi", "a.qxd"}, {"x.dat", "x.qxd"}}) {
    ASSERT_TRUE(writeFileContents(path(from), "old data"));
    ASSERT_TRUE(open(QString::fromLatin1(from))) << from;
    EXPECT_EQ(doc->GetPathName(), path(to));
    EXPECT_FALSE(doc->IsModified());
    // The old file is read, never rewritten.
    EXPECT_EQ(fileContents(path(from)), "old data");
    EXPECT_TRUE(fileHasNode(QString::fromLatin1(to), "\\Calculator\\Program\\TWO"));
  }
  EXPECT_TRUE(messages.shown.empty());

  // An existing target: yes replaces it, no asks for another name, cancel
  // gives up.
  ASSERT_TRUE(writeFileContents(path("b.qxi"), "old data"));
  // b.qxd is written again and a change made before each answer. IDCANCEL opens nothing and leaves
  // the document untitled, IDNO files the import under the name the dialog picks, and only IDYES
  // overwrites b.qxd.
  for (int answer : {IDCANCEL, IDNO, IDYES}) {
    ASSERT_TRUE(writeFileContents(path("b.qxd"), "existing"));
    addProgram("CHANGE");
    messages.answers = {IDNO, answer};  // the first: keep the changes of the document
    FileDialogScript script;
    script.actions.push_back([&](CFileDialog& d) { chooseFile(d, path("chosen.qxd")); });
    CDocument* opened = open(QStringLiteral("b.qxi"));
    EXPECT_EQ(opened != nullptr, answer != IDCANCEL);
    EXPECT_EQ(fileContents(path("b.qxd")) == "existing", answer != IDYES);
    if (answer == IDNO) {
      EXPECT_EQ(doc->GetPathName(), path("chosen.qxd"));
    } else if (answer == IDCANCEL) {
      EXPECT_TRUE(doc->GetPathName().isEmpty());
    }
  }

  // A type the program does not serve.
  import.type = "TI83";
  messages.shown.clear();
  EXPECT_FALSE(open(QStringLiteral("b.qxi")));
  EXPECT_EQ(messages.shown.back().text, CLanguageLibrary::LoadString(10575));
  SetOldFileImport(previous);
}

TEST_F(Document, WritesFuzzCorpusWhenAsked) {
  const QString corpus = qEnvironmentVariable("TALLIX_DOCUMENT_CORPUS");
  // Runs only when TALLIX_DOCUMENT_CORPUS names a folder.
  if (corpus.isEmpty()) GTEST_SKIP();
  ASSERT_TRUE(doc->NewDocumentForCalculator("CFX-9850G", "FX7400"));
  addProgram("A");
  ASSERT_TRUE(saveAs(QStringLiteral("first.qxd")));
  ASSERT_TRUE(doc->OnNewDocument());
  const QByteArray bytes = fileContents(path("first.qxd"));
  ASSERT_TRUE(writeFileContents(corpus + QStringLiteral("/fx7400.qxd"), bytes));
  // Three seeds: a whole FX7400 document, its first half cut off mid-structure, and a file that is
  // not a compound file at all.
  ASSERT_TRUE(writeFileContents(corpus + QStringLiteral("/cut.qxd"), bytes.left(bytes.size() / 2)));
  ASSERT_TRUE(writeFileContents(corpus + QStringLiteral("/old.qxi"), "not a compound file"));
}

}  // namespace
