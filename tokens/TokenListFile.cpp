/*
 * Reads and writes a calculator model's token list file through the item store, with the info
 * record, the command table and the command tree each in its own stream under the token folder.
 * The record helpers serve the table stream, and WriteCommandTableRecords and
 * ReadCommandTableRecords frame it with a fixed header and an end record. The whole-file writers
 * share writeWholeFile, which builds a fresh store in a staged file and commits it over the
 * target. WriteCommandTree instead copies the current file into the staged one and recreates only
 * its tree stream. The readers parse into local objects and touch the caller's object only after
 * the whole stream has been read.
 */
#include "tokens/TokenListFile.h"

#include "services/ProgramServices.h"
#include "services/QXSummaryInfo.h"
#include "classlib/ProgramVersion.h"
#include "datamodel/OrvoItemStore.h"
#include "datamodel/OrvoItemStream.h"
#include "platform/AtomicFile.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "tokens/SmallHelpers.h"

#include <QFile>

#include <cstring>
#include <new>

namespace {

constexpr char kTokenFolder[] = "\\Token";
constexpr char kInfoStream[] = "\\Token\\Token Table Info";
constexpr char kTableStream[] = "\\Token\\Table";
constexpr char kTreeStream[] = "\\Token\\Command Tree";

// Message resource ids passed to AfxMessageBox and ShowFileMessage.
constexpr UINT kMsgOutOfMemory = 61706;
constexpr UINT kMsgReadError = 61733;
constexpr UINT kMsgWriteError = 61734;

void writeText(COrvoArchive& ar, const char* text) {
  const DWORD length = DWORD(std::strlen(text));
  ar.WriteDwordValue(length);
  // An empty text is stored as its zero length alone, with no bytes after it.
  if (length) ar.Write(text, length);
}

// A length-prefixed text into a field of `capacity` bytes (NUL included).
void readText(COrvoArchive& ar, char* field, DWORD capacity) {
  const DWORD length = ar.ReadDwordValue();
  // The length must leave room for the NUL: a 64-byte field takes at most 63 bytes, and a length
  // of 64 throws a bad-record exception.
  if (length >= capacity) ThrowArchiveException(kArchiveBadRecord);
  if (length) ar.Read(field, length);
  field[length] = '\0';
}

// The program's fixed version record; zero when it cannot be read.
void programVersionBlock(BYTE out[kVersionRecordSize]) {
  VS_FIXEDFILEINFO version;
  // When the version cannot be read, the block is all zeros rather than left unset.
  if (GetProgramVersion(&version))
    StoreVersionRecord(version, out);
  else
    std::memset(out, 0, kVersionRecordSize);
}

// The summary information at the root of a token list file.
bool writeSummaryInformation(COrvoItemStore& store, const char* modelName) {
  CQXSummaryInfo summary;
  // The setters short-circuit, so the first failure stops the chain and nothing is written to
  // storage. A null model name is stored as empty keywords.
  return summary.SetAppName(CLanguageLibrary::LoadStringA(57344).c_str()) &&
         summary.SetTitle(CLanguageLibrary::LoadStringA(10241).c_str()) &&
         summary.SetKeywords(modelName ? modelName : "") && summary.WriteToStorage(store.GetRootStorage());
}

// `table` must be set, because writeNewFile dereferences it. A null `tree` means the file gets no
// tree stream at all.
struct FileContents {
  const CQXCommandTable* table = nullptr;
  const char* calcType = "";
  const char* modelName = "";
  const CQXCommandTreeNodes* tree = nullptr;
};

// Writes a whole new token list file at `scratch`; false on any failure.
bool writeNewFile(const QString& scratch, const FileContents& contents) {
  const QByteArray scratchName = QFile::encodeName(scratch);
  COrvoItemStore store;
  if (!store.Open(scratchName.constData(), ORVO_OPEN_CREATE | ORVO_SHARE_EXCLUSIVE)) return false;
  OrvoNodeInfo folder;
  folder.SetPath(kTokenFolder);
  folder.flags = 1;
  // The token folder node is added before any stream beneath it is created.
  if (!store.AddNode(&folder)) return false;
  // Archive exceptions from the record writers become false. std::bad_alloc passes on to
  // writeWholeFile.
  try {
    COrvoItemStream info(&store);
    if (!info.Create(kInfoStream, 2, nullptr)) return false;
    WriteTokenTableInfo(info, contents.calcType);
    info.Close();
    COrvoItemStream table(&store);
    if (!table.Create(kTableStream, 2, nullptr)) return false;
    WriteCommandTableRecords(table, *contents.table);
    table.Close();
    if (contents.tree) {
      COrvoItemStream tree(&store);
      if (!tree.Create(kTreeStream, 2, nullptr)) return false;
      WriteCommandTreeRecords(tree, *contents.tree);
      tree.Close();
    }
  } catch (const COrvoArchiveException&) {
    return false;
  }
  // The summary is written after all streams, and both Commit and Close must succeed.
  if (!writeSummaryInformation(store, contents.modelName)) return false;
  return store.Commit() && store.Close();
}

// Writes `contents` into a staged file beside the file at `path`, which
// takes its place once whole. Messages as the writers promise.
BOOL writeWholeFile(const char* path, const FileContents& contents) {
  bool written = false;
  try {
    tallix::StagedFile staged(tallix::filePathFromBytes(path));
    // An empty staged path means staging could not be set up. Commit runs only after writeNewFile
    // succeeds, so a partial write never replaces the target.
    written = !staged.path().isEmpty() && writeNewFile(staged.path(), contents) && staged.Commit();
  } catch (const std::bad_alloc&) {
    // A memory failure shows only the memory message, not the write error.
    AfxMessageBox(kMsgOutOfMemory, MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (!written) {
    ShowFileMessage(kMsgWriteError, path);
    return FALSE;
  }
  return TRUE;
}

// Separates an absent file or stream from a stream that fails to parse; the callers here treat
// both as not read.
enum class TreeRead { Missing, Damaged, Read };

TreeRead readTree(const char* path, CQXCommandTreeNodes* tree) {
  COrvoItemStore store;
  if (!store.Open(path, ORVO_OPEN_READONLY)) return TreeRead::Missing;
  COrvoItemStream stream(&store);
  if (!stream.Open(kTreeStream, 1, FALSE)) return TreeRead::Missing;
  CQXCommandTreeNodes nodes;
  try {
    // Reads into a local object so `tree` is untouched if this throws. std::bad_alloc is not
    // caught here and reaches the caller.
    ReadCommandTreeRecords(stream, &nodes);
  } catch (const COrvoArchiveException&) {
    return TreeRead::Damaged;
  }
  *tree = std::move(nodes);
  return TreeRead::Read;
}

}  // namespace

void WriteTokenRecord(COrvoArchive& ar, const QXCOMMANDINFO& info) {
  // Negative values survive the round trip: -1 is written as 0xFFFFFFFF, and ReadTokenRecord's
  // LONG cast restores -1.
  ar.WriteDwordValue(DWORD(info.number));
  ar.WriteDwordValue(DWORD(info.table));
  writeText(ar, info.characters);
  writeText(ar, info.listText);
  writeText(ar, info.description);
}

void ReadTokenRecord(COrvoArchive& ar, QXCOMMANDINFO* info) {
  info->Clear();
  info->number = LONG(ar.ReadDwordValue());
  info->table = LONG(ar.ReadDwordValue());
  readText(ar, info->characters, sizeof info->characters);
  readText(ar, info->listText, sizeof info->listText);
  // The description's capacity comes from the constant plus one for the NUL, not from sizeof.
  readText(ar, info->description, kCommandDescriptionMax + 1);
}

void WriteCommandTableRecords(COrvoArchive& ar, const CQXCommandTable& table) {
  // The header is zero-filled; bytes 0, 1 and 4 then give little-endian 1024 and 1 in the first
  // two DWORDs.
  std::vector<BYTE> header(kTokenTableHeaderSize, 0);
  header[0] = 0x00;
  header[1] = 0x04;  // 1024
  header[4] = 1;
  ar.Write(header.data(), UINT(header.size()));
  QXCOMMANDINFO info;
  DWORD position = 0;
  for (BOOL more = table.GetFirstCommand(&position); more; more = table.GetNextCommand(&position)) {
    table.GetCommandInfo(position, &info);
    WriteTokenRecord(ar, info);
  }
  // Clearing first leaves the end record's texts empty; number and table -1 is the marker the
  // reader stops on.
  info.Clear();
  info.number = -1;
  info.table = -1;
  WriteTokenRecord(ar, info);
}

void ReadCommandTableRecords(COrvoArchive& ar, CQXCommandTable* table) {
  // Checks that the whole header is present before skipping past it.
  ar.RequireBytes(kTokenTableHeaderSize);
  ar.Seek(kTokenTableHeaderSize);
  QXCOMMANDINFO info;
  for (;;) {
    ReadTokenRecord(ar, &info);
    // Both fields must be -1. For example, number -1 with table 3 does not end the loop and is
    // skipped as out of range.
    if (info.number == -1 && info.table == -1) return;
    const bool inRange = info.table >= 0 && info.table <= 254 && info.number >= 0 && info.number <= 254;
    // Out of range (byte 255 is neither a lead nor a number byte) is
    // skipped; a refusal in range can only be memory.
    if (inRange && !table->SetCommandInfo(&info)) throw std::bad_alloc();
  }
}

void WriteTokenTableInfo(COrvoArchive& ar, const char* calcType) {
  BYTE record[kTokenTableInfoSize] = {};
  const DWORD head[4] = {1, 1, 10, 0};
  // Each head value goes into the low byte of its 4-byte slot; the zeroed record supplies the
  // rest, giving little-endian 1, 1, 10, 0.
  for (int i = 0; i < 4; ++i) record[i * 4] = BYTE(head[i]);
  // At most 63 bytes are copied into the 64-byte field at offset 16, so the zero-initialised
  // record keeps a terminating NUL.
  std::strncpy(reinterpret_cast<char*>(record + 16), calcType ? calcType : "", 63);
  // Byte 80 holds the version record's size, and the record itself follows at offset 84.
  record[80] = BYTE(kVersionRecordSize);
  programVersionBlock(record + 84);
  ar.Write(record, kTokenTableInfoSize);
}

BOOL WriteTokenListFile(const char* path, const CQXCommandTable& table, const char* calcType, const char* modelName) {
  CQXCommandTreeNodes tree;
  // Only a tree read completely is carried over. A missing or damaged tree leaves the new file
  // without a tree stream.
  const bool keepTree = readTree(path, &tree) == TreeRead::Read;
  return writeWholeFile(path, {&table, calcType, modelName, keepTree ? &tree : nullptr});
}

BOOL WriteTokenListFileWithTree(const char* path, const CQXCommandTable& table, const char* calcType,
                                const char* modelName, const CQXCommandTreeNodes& tree) {
  return writeWholeFile(path, {&table, calcType, modelName, &tree});
}

BOOL WriteCommandTree(const char* path, const CQXCommandTreeNodes& tree) {
  // A copy of the file, staged beside it, takes the new tree and then the
  // file's place.
  bool written = false;
  try {
    tallix::StagedFile staged(tallix::filePathFromBytes(path));
    QByteArray bytes;
    // The staged file starts as a byte copy of the target, read up to the size limit, so all other
    // streams carry over unchanged.
    if (!staged.path().isEmpty() && tallix::readWholeFile(staged.target(), &bytes, kMaxTokenListFileSize) &&
        staged.Write(bytes)) {
      COrvoItemStore store;
      if (store.Open(QFile::encodeName(staged.path()).constData(), ORVO_SHARE_EXCLUSIVE)) {
        try {
          COrvoItemStream stream(&store);
          if (stream.Create(kTreeStream, 2, nullptr)) {
            WriteCommandTreeRecords(stream, tree);
            stream.Close();
            // `written` becomes true only once the store commits the new tree stream.
            written = store.Commit();
          }
        } catch (const COrvoArchiveException&) {
        }
        // The store is closed before staged.Commit, whether or not the tree was written.
        store.Close();
      }
      written = written && staged.Commit();
    }
  } catch (const std::bad_alloc&) {
    AfxMessageBox(kMsgOutOfMemory, MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (!written) {
    ShowFileMessage(kMsgWriteError, path);
    return FALSE;
  }
  return TRUE;
}

BOOL ReadCommandTable(const char* path, CQXCommandTable* table) {
  // A null table fails at once, with no message.
  if (!table) return FALSE;
  try {
    COrvoItemStore store;
    if (!store.Open(path, ORVO_OPEN_READONLY)) return FALSE;
    COrvoItemStream stream(&store);
    if (!stream.Open(kTableStream, 1, FALSE)) return FALSE;
    // Records go into a local table, so `table` changes only through CopyFrom after the end record
    // is reached.
    CQXCommandTable read;
    ReadCommandTableRecords(stream, &read);
    return table->CopyFrom(read);
  } catch (const COrvoArchiveException&) {
    return FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL ReadCommandTree(const char* path, CQXCommandTreeNodes* tree) {
  try {
    // Both Missing and Damaged fall through to the read-error message.
    if (readTree(path, tree) == TreeRead::Read) return TRUE;
  } catch (const std::bad_alloc&) {
    AfxMessageBox(kMsgOutOfMemory, MB_ICONEXCLAMATION);
    return FALSE;
  }
  ShowFileMessage(kMsgReadError, path);
  return FALSE;
}

std::string TokenListReadPath(const char* model) {
  std::string name;
  if (!ReadModelTokenListName(model, &name)) return {};
  // The name is decoded to a QString, resolved by findDataFile, and encoded back to bytes.
  return QFile::encodeName(tallix::findDataFile(QFile::decodeName(name.c_str()))).toStdString();
}

std::string TokenListWritePath(const char* model) {
  std::string name;
  if (!ReadModelTokenListName(model, &name)) return {};
  // Resolves the same name as TokenListReadPath, but through writableDataFilePath.
  return QFile::encodeName(tallix::writableDataFilePath(QFile::decodeName(name.c_str()))).toStdString();
}
