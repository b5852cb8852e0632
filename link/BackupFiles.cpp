/*
 * Writes, reads and re-describes backup files. A backup is built as a compound store in a staged
 * file, which replaces the target only after the store commits; the store holds a folder, the
 * document entry in the data stream, a fixed-size info record and a summary whose comments carry
 * the description. SaveBackupFile and EditBackupDescription wrap the write steps in dialogs.
 * LoadBackupFile goes through ReadBackupFile, which hands a file that does not open as a store to
 * LoadOldBackupFile, where the library's record chain becomes one of two item kinds by its first
 * record's name.
 */
#include "link/BackupFiles.h"

#include "services/DocServices.h"
#include "services/QXSummaryInfo.h"
#include "classlib/ProgramVersion.h"
#include "datamodel/OrvoItemStore.h"
#include "datamodel/OrvoItemStream.h"
#include "datamodel/QXDocEntry.h"
#include "datamodel/QXMemImageItems.h"
#include "datamodel/QXMemberFileItems.h"
#include "link/BackupFileDialogs.h"
#include "link/OldBackupLibrary.h"
#include "platform/AtomicFile.h"
#include "platform/ByteOrder.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace {

constexpr UINT kSaveFilter = 10600;  // "Fichiers de sauvegarde (*.qxm)|*.qxm|..."
constexpr UINT kOpenFilter = 10609;  // "... (*.qxm; *.qxb)|*.qxm;*.qxb|..."
constexpr UINT kSummaryTitle = 10240;
constexpr UINT kAppTitle = 57344;
constexpr UINT kReadError = 61733;   // "... lors de la lecture de %1."
constexpr UINT kWriteError = 61734;  // "... lors de l'écriture de %1."
constexpr UINT kOpenFailed = 61697;
constexpr UINT kNotSupported = 10575;
constexpr UINT kOutOfMemory = 61706;
constexpr UINT kCommandFailed = 61705;

constexpr int kReadOnlyShared = ORVO_OPEN_READONLY | ORVO_SHARE_DENYWRITE;
constexpr UINT kVersionSize = kVersionRecordSize;

// The program's version record; zeros when it cannot be had.
void programVersionRecord(BYTE out[kVersionSize]) {
  VS_FIXEDFILEINFO info{};
  if (GetProgramVersion(&info))
    StoreVersionRecord(info, out);
  else
    std::memset(out, 0, kVersionSize);
}

void showPathMessage(UINT id, const char* path, UINT type) {
  AfxMessageBox(CLanguageLibrary::FormatMessage(id, tallix::filePathFromBytes(path)), type);
}

// Creates one stream of the store at `path` and runs `write` on it. An archive exception becomes
// false; any other, bad_alloc among them, leaves this function and is caught by WriteBackupFile.
bool writeStream(COrvoItemStore& store, const char* path, const std::function<void(COrvoItemStream&)>& write) {
  COrvoItemStream ar(&store);
  if (!ar.Create(path, 2, nullptr)) return false;
  try {
    write(ar);
  } catch (const COrvoArchiveException&) {
    return false;
  }
  return true;
}

// The whole backup file at `file`, committed at the end: nothing reaches the
// file unless every part was written.
bool writeBackupStore(const char* file, CQXDocServices* doc, CQXDocEntry* entry, const std::string& description) {
  COrvoItemStore store;
  // `file` is the staged path, so each early return below leaves the final file as it was.
  if (!store.Open(file, ORVO_OPEN_CREATE)) return false;
  OrvoNodeInfo folder;
  folder.flags = kNodeFolder;
  folder.SetPath(kBackupFolder);
  if (!store.AddNode(&folder)) return false;
  if (!writeStream(store, kBackupDataPath, [entry](COrvoItemStream& ar) { entry->Store(ar); })) return false;

  std::string calculatorType, calculatorName;
  // Without document services the type and name stay empty: the info record then carries an
  // all-zero type field and the summary keywords are empty.
  if (doc) {
    doc->GetCalculatorType(&calculatorType);
    doc->GetCalculatorName(&calculatorName);
  }
  BYTE version[kVersionSize];
  programVersionRecord(version);
  BYTE info[kBackupInfoSize];
  BuildBackupInfo(calculatorType, version, info);
  if (!writeStream(store, kBackupInfoPath, [&info](COrvoItemStream& ar) { ar.Write(info, sizeof info); }))
    return false;

  CQXSummaryInfo summary;
  // Keywords carry the calculator name and comments the description, which ReadBackupDescription
  // reads back.
  summary.SetTitle(CLanguageLibrary::LoadStringA(kSummaryTitle).c_str());
  summary.SetKeywords(calculatorName.c_str());
  summary.SetComments(description.c_str());
  summary.SetAppName(CLanguageLibrary::LoadStringA(kAppTitle).c_str());
  if (!summary.WriteToStorage(store.GetRootStorage())) return false;
  // Commit comes last, so a failure at any earlier step returns before anything of the store is
  // committed.
  return store.Commit();
}

// The record's name, which the library ends with a zero within its field.
std::string recordName(const qxl16_Record& r) { return std::string(r.name, strnlen(r.name, sizeof r.name)); }

// Data counts as present when empty or pointed to; a nonzero length with a null pointer is
// refused, so the builders never get a null buffer with a length.
bool dataPresent(const qxl16_Record& r) { return r.dataLength == 0 || r.data != nullptr; }

// The older family's backup: its "MEM" header and its memory image; null
// when the item refuses either.
CQXCalcItem* buildOlderBackupItem(const qxl16_Record& record) {
  // Held in a unique_ptr until both steps succeed, so a refused header or image frees the item;
  // the caller owns the released pointer.
  auto item = std::make_unique<CQXBackupV4Item>();
  if (!item->ParseHeader(record.header, int(record.headerLength)) ||
      !item->SetBytes(record.data, int(record.dataLength)))
    return nullptr;
  return item.release();
}

// The newer family's backup: every record of the chain one member, in order.
CQXCalcItem* buildNewerBackupItem(const qxl16_Record& first) {
  auto item = std::make_unique<CQXBackupItem>();
  for (const qxl16_Record* r = &first; r; r = r->next)
    if (!item->GetBlockList().AddBlock(r->header, r->headerLength, r->data, r->dataLength)) return nullptr;
  return item.release();
}

// The entry an older backup's record chain describes, or null with the code
// that says why not.
std::unique_ptr<CQXDocEntry> buildOldBackupEntry(const qxl16_Record& first, int* code) {
  // Only the first record's name chooses the kind of backup; an unknown name reports an unknown
  // calculator.
  const std::string name = recordName(first);
  std::unique_ptr<CQXCalcItem> item;
  if (name == "Backup V4") {
    // One record: the 50-byte "MEM" header and the memory image.
    if (first.headerLength == 50 && dataPresent(first) && first.dataLength <= INT_MAX)
      item.reset(buildOlderBackupItem(first));
  } else if (name == "Backup V5") {
    // Every record one member: its 40-byte header and its data.
    bool wellFormed = true;
    // Every record is checked before any block is added, so one bad record anywhere yields bad
    // content rather than a partial item.
    for (const qxl16_Record* r = &first; r && wellFormed; r = r->next)
      wellFormed = r->headerLength == 40 && dataPresent(*r);
    if (wellFormed) item.reset(buildNewerBackupItem(first));
  } else {
    *code = qxl16_UnknownCalc;
    return nullptr;
  }
  // A failed shape check and a refusing builder both end here: a "Backup V4" record with a 48-byte
  // header leaves item null and gives bad content.
  if (!item) {
    *code = qxl16_BadContent;
    return nullptr;
  }
  auto entry = std::make_unique<CQXDocEntry>();
  entry->SetItem(item.release());
  return entry;
}

// Too-new and not-supported share one message; codes not listed, such as the unknown-calculator
// and bad-content codes set in this file, get the general failure message.
UINT oldBackupMessage(int code) {
  switch (code) {
    case qxl16_CannotOpen: return kOpenFailed;
    case qxl16_VersionTooNew:
    case qxl16_NotSupported: return kNotSupported;
    case qxl16_OutOfMemory: return kOutOfMemory;
    default: return kCommandFailed;
  }
}

}  // namespace

void BuildBackupInfo(const std::string& calculatorType, const BYTE version[kVersionSize], BYTE out[kBackupInfoSize]) {
  // Zero-filled first, so the type keeps a terminator: at most 63 bytes go into the 64-byte field
  // at 16, so a 70-character type keeps 63 and byte 79 stays NUL.
  std::memset(out, 0, kBackupInfoSize);
  PutLittleEndian32(out + 0, 1);
  PutLittleEndian32(out + 4, 1);
  PutLittleEndian32(out + 8, 10);
  PutLittleEndian32(out + 12, 0);
  std::memcpy(out + 16, calculatorType.data(), std::min<size_t>(calculatorType.size(), 63));
  PutLittleEndian32(out + 80, kVersionSize);
  std::memcpy(out + 84, version, kVersionSize);
}

QString DefaultExtensionFromFilter(const QString& filter) {
  // Takes the second "|" field; for the save filter that is "*.qxm", whose first dot is at 1, so
  // mid(2, 3) gives "qxm". A pattern without a dot gives an empty extension.
  const QString pattern = filter.section(QLatin1Char('|'), 1, 1);
  const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : pattern.mid(dot + 1, 3);
}

BOOL WriteBackupFile(const char* path, CQXDocServices* doc, CQXDocEntry* entry, const std::string& description) {
  // A null or empty path, a missing entry or an entry without an item is refused before any file
  // is touched.
  if (!path || !*path || !entry || !entry->GetItem()) return FALSE;
  // The store fills the staged file by its name; it takes the place of the
  // file at `path` (the end of its links) only once the store committed.
  tallix::StagedFile staged(tallix::filePathFromBytes(path));
  if (staged.path().isEmpty()) return FALSE;
  bool written = false;
  // bad_alloc from any step counts as an unwritten file, and the staged file is then not
  // committed.
  try {
    written = writeBackupStore(QFile::encodeName(staged.path()).constData(), doc, entry, description);
  } catch (const std::bad_alloc&) {
  }
  return written && staged.Commit() ? TRUE : FALSE;
}

BOOL SaveBackupFile(CQXDocServices* doc, CQXDocEntry* entry, QWidget* parent) {
  const QString filter = CLanguageLibrary::LoadString(kSaveFilter);
  QString lastPath;
  std::string lastDescription;
  // Each round builds a fresh dialog; only Cancel leaves with FALSE, and a failed write shows the
  // message and goes round again.
  for (;;) {
    CQXBackupSaveDialog dialog(DefaultExtensionFromFilter(filter), filter, parent);
    if (!lastPath.isEmpty()) {
      // Again after a failure: where the user was, with what was typed.
      dialog.SetFileName(lastPath);
      dialog.SetDescription(lastDescription);
    }
    if (dialog.DoModal() != IDOK) return FALSE;
    lastPath = dialog.GetPathName();
    lastDescription = dialog.GetDescription();
    if (WriteBackupFile(QFile::encodeName(lastPath).constData(), doc, entry, lastDescription)) return TRUE;
    AfxMessageBox(CLanguageLibrary::FormatMessage(kWriteError, lastPath), MB_OK | MB_ICONEXCLAMATION);
  }
}

BOOL ReadBackupFile(const char* path, CQXDocEntry** out) {
  if (!out) return FALSE;
  *out = nullptr;
  COrvoItemStore store;
  // A file that does not open as a store is tried as an older backup, which shows its own
  // messages.
  if (!store.Open(path, kReadOnlyShared)) return LoadOldBackupFile(path, out);
  auto entry = std::make_unique<CQXDocEntry>();
  // Starts as the read error and is cleared only when the data stream opens and loads an entry
  // with an item; bad_alloc turns it into out of memory.
  UINT message = kReadError;
  try {
    COrvoItemStream ar(&store);
    if (ar.Open(kBackupDataPath, 1, FALSE)) {
      entry->Load(ar);
      if (entry->GetItem()) message = 0;
    }
  } catch (const COrvoArchiveException&) {
  } catch (const std::bad_alloc&) {
    message = kOutOfMemory;
  }
  if (message) {
    showPathMessage(message, path, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  *out = entry.release();
  return TRUE;
}

BOOL LoadBackupFile(CQXDocEntry** out, QWidget* parent) {
  if (!out) return FALSE;
  *out = nullptr;
  const QString filter = CLanguageLibrary::LoadString(kOpenFilter);
  CQXBackupSendDialog dialog(DefaultExtensionFromFilter(filter), filter, parent);
  if (dialog.DoModal() != IDOK) return FALSE;
  return ReadBackupFile(QFile::encodeName(dialog.GetPathName()).constData(), out);
}

BOOL LoadOldBackupFile(const char* path, CQXDocEntry** out) {
  if (!out) return FALSE;
  *out = nullptr;
  const COldBackupLibrary& library = GetOldBackupLibrary();
  int code = qxl16_Ok;
  try {
    qxl16_Record* chain = nullptr;
    code = library.readBackupFile(path, &chain);
    // The chain goes back to the library on every path.
    std::unique_ptr<qxl16_Record, std::function<int(qxl16_Record*)>> held(chain, library.free);
    // Success without a chain counts as bad content, so a null chain is never dereferenced.
    if (code == qxl16_Ok && !chain) code = qxl16_BadContent;
    if (code == qxl16_Ok) {
      // On failure buildOldBackupEntry sets `code`, which picks the message below.
      if (std::unique_ptr<CQXDocEntry> entry = buildOldBackupEntry(*chain, &code)) {
        *out = entry.release();
        return TRUE;
      }
    }
  } catch (const std::bad_alloc&) {
    code = qxl16_OutOfMemory;
  }
  AfxMessageBox(oldBackupMessage(code), MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

BOOL ReadBackupDescription(const char* path, std::string* out) {
  if (!out) return FALSE;
  // Cleared first, so a failure leaves an empty description; a null path returns before any open.
  out->clear();
  COrvoItemStore store;
  if (!path || !store.Open(path, kReadOnlyShared)) return FALSE;
  CQXSummaryInfo summary;
  if (!summary.ReadFromStorage(store.GetRootStorage())) return FALSE;
  summary.GetComments(out);
  return TRUE;
}

BOOL WriteBackupDescription(const char* path, const std::string& description) {
  // Transacted: the summary reaches the file whole, with the commit, or not.
  COrvoItemStore store;
  if (!path || !store.Open(path, ORVO_SHARE_EXCLUSIVE)) return FALSE;
  {
    COrvoItemStream ar(&store);
    // The info stream must open, which turns away a store that is not a backup; it closes at the
    // end of the block, before the summary is touched.
    if (!ar.Open(kBackupInfoPath, 1, FALSE)) return FALSE;
  }
  IStorage* root = store.GetRootStorage();
  CQXSummaryInfo summary;
  // The summary is read first so its other fields keep their values and only the comments change.
  if (!summary.ReadFromStorage(root) || !summary.SetComments(description.c_str()) || !summary.WriteToStorage(root))
    return FALSE;
  return SUCCEEDED(root->Commit(STGC_DEFAULT)) ? TRUE : FALSE;
}

BOOL EditBackupDescription(QWidget* parent) {
  const QString filter = CLanguageLibrary::LoadString(kSaveFilter);
  CQXBackupDescriptionDialog dialog(DefaultExtensionFromFilter(filter), filter, parent);
  if (dialog.DoModal() != IDOK) return FALSE;
  BOOL done = FALSE;
  try {
    done = WriteBackupDescription(QFile::encodeName(dialog.GetPathName()).constData(), dialog.GetDescription());
  } catch (const std::bad_alloc&) {
  }
  // Any failure, bad_alloc included, shows the read-error message with the chosen path.
  if (!done) AfxMessageBox(CLanguageLibrary::FormatMessage(kReadError, dialog.GetPathName()), MB_OK | MB_ICONEXCLAMATION);
  return done;
}
