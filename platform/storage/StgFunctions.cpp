// Opening and creating compound files: the file, its share locks, and the
// root storage over its elements; private copies and their writing out.
#include "platform/AtomicFile.h"
#include "platform/OutsideFile.h"
#include "platform/WriteProtection.h"
#include "platform/storage/FileCopy.h"
#include "platform/storage/FileIo.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/ShareLocks.h"
#include "platform/storage/StorageObjects.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace tallix::cfb;

namespace {

// For ENOENT, the folder part of the path decides. For /a/b, an existing folder /a gives
// file-not-found, and otherwise path-not-found. A name with no slash is file-not-found, and /x
// checks the root folder.
HRESULT resultOfErrno(int error, const char* path) {
  switch (error) {
    case ENOENT: {
      // A missing folder on the way is a path not found, as on the platform.
      std::string dir(path);
      const auto slash = dir.find_last_of('/');
      if (slash == std::string::npos) return STG_E_FILENOTFOUND;
      dir.resize(slash == 0 ? 1 : slash);
      struct stat st {};
      return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
    }
    case ENOTDIR: return STG_E_PATHNOTFOUND;
    case ENAMETOOLONG: return STG_E_INVALIDNAME;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return STG_E_ACCESSDENIED;
    case EMFILE: case ENFILE: return STG_E_TOOMANYOPENFILES;
    case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
    case ENOSPC: case EDQUOT: return STG_E_MEDIUMFULL;
    case EEXIST: return STG_E_FILEALREADYEXISTS;
    default: return STG_E_UNKNOWN;
  }
}

// The descriptor of an existing file, through the opener of outside files:
// what is no regular file, or is larger than `bound`, is refused unopened.
// `number` (when given) receives the system's error of a failed open.
int openExisting(const char* path, std::uint64_t bound, bool writing, HRESULT* failure, int* number = nullptr) {
  // The opener's error number is handed out before the switch, so a caller can tell a missing file
  // apart even when failure is set. Only Missing and CannotOpen map through errno, and every other
  // refusal becomes STG_E_ACCESSDENIED.
  tallix::OutsideFile file(path, bound, writing ? tallix::OutsideFile::ReadWrite : tallix::OutsideFile::Read);
  if (number) *number = file.errorNumber();
  switch (file.error()) {
    case tallix::OutsideFileError::None: return file.release();
    case tallix::OutsideFileError::Missing:
    case tallix::OutsideFileError::CannotOpen: *failure = resultOfErrno(file.errorNumber(), path); break;
    default: *failure = STG_E_ACCESSDENIED; break;
  }
  return -1;
}

// Exclusive sets both denies, and deny-none sets neither.
ShareRequest shareRequestOf(DWORD mode) {
  ShareRequest r;
  r.read = modeReads(mode);
  r.write = modeWrites(mode);
  const DWORD share = shareOf(mode);
  r.denyRead = share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_READ;
  r.denyWrite = share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_WRITE;
  return r;
}

// A regular file; one that has no write permission at all counts as
// read-only even for a user allowed to write anything.
HRESULT checkFile(int fd, bool writing) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return STG_E_ACCESSDENIED;
  if (!S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
  // Write protection matters only when writing, so a read-only open of a protected file passes.
  if (writing && tallix::writeProtected(fd)) return STG_E_ACCESSDENIED;
  return S_OK;
}

HRESULT makeRoot(const std::shared_ptr<CompoundFile>& file, std::unique_ptr<Node> tree, DWORD mode,
                 IStorage** out) {
  // Only an allocation failure is turned into a result.
  try {
    *out = new StorageImpl(file, std::move(tree), mode);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

// An unset or empty TMPDIR falls back to /tmp, and a trailing slash is added when missing.
// TMPDIR=/var/tmp gives /var/tmp/~stgXXXXXX, whose six X's mkostemp replaces.
std::string temporaryTemplate() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = dir && *dir ? dir : "/tmp";
  if (path.back() != '/') path.push_back('/');
  return path + "~stgXXXXXX";
}

}  // namespace

HRESULT StgCreateDocfile(const char* path, DWORD grfMode, DWORD, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!validModeBits(grfMode) || !modeWrites(grfMode) ||
      (grfMode & (STGM_CONVERT | STGM_PRIORITY | STGM_SIMPLE | STGM_NOSNAPSHOT | STGM_DIRECT_SWMR)))
    return STG_E_INVALIDFLAG;

  std::string name;
  bool created = true;
  int fd;
  if (!path) {
    name = temporaryTemplate();
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return resultOfErrno(errno, name.c_str());
  } else {
    name = path;
    // O_EXCL makes creation fail on an existing file, so such a file is opened only under
    // STGM_CREATE. `created` records whether this call made the file.
    fd = ::open(path, O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST && (grfMode & STGM_CREATE)) {
      created = false;
      HRESULT failure = S_OK;
      fd = openExisting(path, tallix::kUnboundedFile, true, &failure);
      if (fd < 0) return failure;
    }
    // Reached on any other open failure, and when the file exists without STGM_CREATE, which maps
    // EEXIST to STG_E_FILEALREADYEXISTS.
    if (fd < 0) return resultOfErrno(errno, path);
  }
  // Only a file this call made (the temporary or the new name) is removed on failure, never one
  // that already existed.
  auto fail = [&](HRESULT hr) {
    if (created) ::unlink(name.c_str());
    return hr;
  };
  // The write-protection test runs only for a file that already existed, not for one just made
  // here.
  if (const HRESULT hr = checkFile(fd, !created); FAILED(hr)) {
    ::close(fd);
    return fail(hr);
  }
  if (const HRESULT hr = acquireShareLocks(fd, shareRequestOf(grfMode)); FAILED(hr)) {
    ::close(fd);
    return fail(hr);
  }
  // From here the descriptor belongs to the PosixFileIo, so later failures close it through
  // file->close() instead of ::close.
  auto file = std::make_shared<CompoundFile>(makePosixFileIo(fd));
  file->path = name;
  file->mode = grfMode;
  // The root's last Release unlinks `path` when this is set; for a nameless file that is the name
  // mkostemp chose.
  file->deleteOnRelease = grfMode & STGM_DELETEONRELEASE;
  std::unique_ptr<Node> tree;
  if (const HRESULT hr = file->create(&tree); FAILED(hr)) {
    file->close();
    return fail(hr);
  }
  return makeRoot(file, std::move(tree), grfMode, out);
}

namespace {

// The existing compound file at `path` opened for `grfMode`, with the share
// locks of that mode taken: its descriptor in `fd`.
HRESULT openForStorage(const char* path, DWORD grfMode, int* fd) {
  // STGM_CREATE and STGM_DELETEONRELEASE are refused when opening. The size bound is applied by
  // the opener before anything is read.
  if (!path || !*path) return STG_E_INVALIDNAME;
  if (!validModeBits(grfMode) || (grfMode & (STGM_CREATE | STGM_CONVERT | STGM_DELETEONRELEASE | STGM_PRIORITY |
                                             STGM_SIMPLE | STGM_NOSNAPSHOT | STGM_DIRECT_SWMR)))
    return STG_E_INVALIDFLAG;
  const bool writing = modeWrites(grfMode);
  HRESULT failure = S_OK;
  *fd = openExisting(path, kMaxCompoundFileSize, writing, &failure);
  if (*fd < 0) return failure;
  HRESULT hr = checkFile(*fd, writing);
  if (SUCCEEDED(hr)) hr = acquireShareLocks(*fd, shareRequestOf(grfMode));
  // Any failure after the open closes the descriptor and sets *fd to -1, so the caller owns a
  // descriptor only on success.
  if (FAILED(hr)) ::close(std::exchange(*fd, -1));
  return hr;
}

}  // namespace

HRESULT StgOpenStorage(const char* path, IStorage* priority, DWORD grfMode, void* exclude, DWORD,
                       IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!path || !*path) return STG_E_INVALIDNAME;
  if (priority || exclude) return STG_E_INVALIDPARAMETER;
  int fd = -1;
  if (const HRESULT hr = openForStorage(path, grfMode, &fd); FAILED(hr)) return hr;
  const ShareRequest share = shareRequestOf(grfMode);
  auto file = std::make_shared<CompoundFile>(makePosixFileIo(fd));
  file->path = path;
  file->mode = grfMode;
  // Another process may write the file while it is open here: read it whole now.
  file->loadAll = !share.write && !share.denyWrite;
  std::unique_ptr<Node> tree;
  if (const HRESULT hr = file->load(file->loadAll, &tree); FAILED(hr)) {
    file->close();
    return hr;
  }
  return makeRoot(file, std::move(tree), grfMode, out);
}

HRESULT StgOpenStorageCopy(const char* path, DWORD grfMode, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  int fd = -1;
  if (const HRESULT hr = openForStorage(path, grfMode, &fd); FAILED(hr)) return hr;
  auto copy = std::make_shared<FileCopyIo>();
  if (const HRESULT hr = copy->readFrom(fd, kMaxCompoundFileSize); FAILED(hr)) return hr;
  auto file = std::make_shared<CompoundFile>(copy);
  file->path = path;
  file->mode = grfMode;
  std::unique_ptr<Node> tree;
  // The copy already holds the whole file in memory, so it is loaded without asking for everything
  // up front.
  if (const HRESULT hr = file->load(false, &tree); FAILED(hr)) {
    file->close();
    return hr;
  }
  return makeRoot(file, std::move(tree), grfMode, out);
}

HRESULT StgCreateStorageCopy(DWORD grfMode, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!validModeBits(grfMode) || !modeWrites(grfMode)) return STG_E_INVALIDFLAG;
  // file->path stays empty, so nothing on disk is unlinked or written until StgWriteCopy gives it
  // one.
  auto file = std::make_shared<CompoundFile>(std::make_shared<FileCopyIo>());
  file->mode = grfMode;
  std::unique_ptr<Node> tree;
  if (const HRESULT hr = file->create(&tree); FAILED(hr)) return hr;
  return makeRoot(file, std::move(tree), grfMode, out);
}

namespace {

// The result of a failed write of a whole file, from the system's error
// that the failure left.
HRESULT resultOfWriteError(int error) {
  // EFBIG counts as a full medium too. Any other error gives STG_E_WRITEFAULT, including the 0
  // left by a failure that set no errno.
  return error == ENOSPC || error == EDQUOT || error == EFBIG ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
}

}  // namespace

HRESULT StgWriteCopy(IStorage* root, const char* path) {
  auto* storage = dynamic_cast<StorageImpl*>(root);
  // Only a root whose store is a FileCopyIo qualifies; any other storage gives
  // STG_E_INVALIDFUNCTION.
  CompoundFile* file = storage ? storage->rootFile() : nullptr;
  auto* copy = file ? dynamic_cast<FileCopyIo*>(file->io().get()) : nullptr;
  if (!copy) return STG_E_INVALIDFUNCTION;
  if (!path || !*path) return STG_E_INVALIDNAME;
  // A direct root first flushes what is pending, so the copy's bytes include it. A transacted
  // root's copy holds what was last committed.
  if (!(storage->mode() & STGM_TRANSACTED)) {
    if (const HRESULT hr = storage->flushDirect(); FAILED(hr)) return hr;
  }
  tallix::StagedFile staged(QFile::decodeName(path));
  // A target the staged writer leaves alone, when the write starts or when
  // it ends (its staged file gone then too).
  const auto refused = [&staged] {
    const QFileInfo folder(QFileInfo(staged.target()).absolutePath());
    return folder.isDir() ? STG_E_ACCESSDENIED : STG_E_PATHNOTFOUND;
  };
  // An empty staged path means the staged writer refused the target before writing anything.
  if (staged.path().isEmpty()) return refused();
  // errno is cleared so that a failure setting none maps to STG_E_WRITEFAULT and not to a stale
  // value.
  errno = 0;
  if (!staged.Write(QByteArray::fromRawData(reinterpret_cast<const char*>(copy->data()), qsizetype(copy->size()))))
    return resultOfWriteError(errno);
  // The new file is held (and locked for the others) before it takes the
  // target's place, so that no opener comes between.
  const int fd = ::open(QFile::encodeName(staged.path()).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return resultOfErrno(errno, path);
  // The new file takes the root's own share mode, so others are kept off it just as they were kept
  // off the old one.
  if (const HRESULT hr = acquireShareLocks(fd, shareRequestOf(storage->mode())); FAILED(hr)) {
    ::close(fd);
    return hr;
  }
  errno = 0;
  if (!staged.Commit()) {
    // errno is saved before ::close, which may change it. An empty staged path after a failed
    // commit means the writer gave up on the target.
    const int error = errno;
    ::close(fd);
    return staged.path().isEmpty() ? refused() : resultOfWriteError(error);
  }
  // Only after the staged file has taken the target's place does the copy get the new descriptor
  // and the root its new path, so any earlier failure leaves the root on the file it held.
  copy->hold(fd);
  file->path = path;
  return S_OK;
}

namespace tallix::cfb {

HRESULT openMemoryStorage(std::vector<std::uint8_t> bytes, DWORD grfMode, IStorage** out,
                          std::vector<std::uint8_t>** contents) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!validModeBits(grfMode)) return STG_E_INVALIDFLAG;
  // `contents`, when given, receives a pointer into the memory store's vector.
  auto file = std::make_shared<CompoundFile>(makeMemoryFileIo(std::move(bytes), contents));
  file->mode = grfMode;
  std::unique_ptr<Node> tree;
  if (const HRESULT hr = file->load(false, &tree); FAILED(hr)) return hr;
  return makeRoot(file, std::move(tree), grfMode, out);
}

HRESULT createMemoryStorage(DWORD grfMode, IStorage** out, std::vector<std::uint8_t>** contents) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!validModeBits(grfMode)) return STG_E_INVALIDFLAG;
  auto file = std::make_shared<CompoundFile>(makeMemoryFileIo({}, contents));
  file->mode = grfMode;
  std::unique_ptr<Node> tree;
  if (const HRESULT hr = file->create(&tree); FAILED(hr)) return hr;
  return makeRoot(file, std::move(tree), grfMode, out);
}

}  // namespace tallix::cfb

bool StgIsWriteProtected(const char* path) { return tallix::writeProtectedAt(path); }

bool StgIsFileAt(IStorage* root, const char* path) {
  const auto* storage = dynamic_cast<const StorageImpl*>(root);
  return storage && path && *path && storage->isFileAt(path);
}

StgReplaceHold::StgReplaceHold(const char* path, IStorage* holder) {
  if (!path || !*path) return;
  HRESULT failure = S_OK;
  int number = 0;
  // A missing file leaves Result at S_OK and holds nothing. Any other open failure becomes the
  // result.
  fd_ = openExisting(path, tallix::kUnboundedFile, true, &failure, &number);
  if (fd_ < 0) {
    if (number != ENOENT) result_ = failure;
    return;
  }
  const auto* storage = dynamic_cast<const StorageImpl*>(holder);
  // When the holder's root already has this same file open (same device and inode), no lock is
  // taken, but the descriptor stays open until the destructor.
  if (const CompoundFile* own = storage ? storage->rootFile() : nullptr; own && own->io()->fd() >= 0) {
    struct stat held {}, named {};
    if (::fstat(own->io()->fd(), &held) == 0 && ::fstat(fd_, &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return;
  }
  // Write access with both denies is requested, so any other current opener makes the locks fail.
  ShareRequest all;
  all.write = all.denyRead = all.denyWrite = true;
  if (FAILED(acquireShareLocks(fd_, all))) result_ = STG_E_ACCESSDENIED;
}

StgReplaceHold::~StgReplaceHold() {
  if (fd_ >= 0) ::close(fd_);
}
