#include "platform/storage/FileCopy.h"

#include "platform/WriteProtection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallix::cfb {
namespace {

std::size_t pageRounded(std::uint64_t n) {
  static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
  return std::size_t((n + page - 1) / page * page);
}

bool sameState(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

FileCopyIo::~FileCopyIo() {
  close();
  if (bytes_) ::munmap(bytes_, capacity_);
}

void FileCopyIo::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void FileCopyIo::hold(int fd) {
  close();
  fd_ = fd;
  guard_ = Guard::Unknown;
}

bool FileCopyIo::reserve(std::uint64_t size) {
  if (size <= capacity_) return true;
  if (size > std::uint64_t(PTRDIFF_MAX) / 2) return false;
  // Grows by half at least, so that a file written sector by sector past its
  // end is moved seldom; the pages are new, and so zero.
  const std::size_t wanted = pageRounded(std::max<std::uint64_t>(size, capacity_ + capacity_ / 2));
  void* grown = bytes_ ? ::mremap(bytes_, capacity_, wanted, MREMAP_MAYMOVE)
                       : ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (grown == MAP_FAILED) return false;
  // Large pages where the system gives them on request: a large document is
  // read in a fraction of the faults, which an open of 50,000 items notices.
  if (!bytes_) ::madvise(grown, wanted, MADV_HUGEPAGE);
  bytes_ = static_cast<std::uint8_t*>(grown);
  capacity_ = wanted;
  return true;
}

// Shortens the copy; what it held past the new end reads as zero again.
void FileCopyIo::cut(std::size_t size) {
  if (size >= size_) return;
  const std::size_t kept = std::min(pageRounded(size), size_);
  std::memset(bytes_ + size, 0, kept - size);
  if (pageRounded(size_) > kept) ::madvise(bytes_ + kept, pageRounded(size_) - kept, MADV_DONTNEED);
  size_ = size;
}

void FileCopyIo::put(std::uint64_t offset, const void* buf, std::size_t n) {
  if (n) std::memcpy(bytes_ + offset, buf, n);
  size_ = std::max(size_, std::size_t(offset + n));
}

HRESULT FileCopyIo::readFrom(int fd, std::uint64_t bound) {
  hold(fd);
  // Read again while another writer changes the file under the reading.
  for (int attempt = 0; attempt < 4; ++attempt) {
    struct stat before {}, after {};
    if (::fstat(fd_, &before) != 0 || !S_ISREG(before.st_mode)) return STG_E_ACCESSDENIED;
    const std::uint64_t size = std::uint64_t(before.st_size);
    if (size > bound) return STG_E_ACCESSDENIED;
    cut(0);
    if (!reserve(size)) return STG_E_INSUFFICIENTMEMORY;
    // Only the parts that hold data are read: a hole reads as the zero the
    // copy already has, and costs no memory.
    bool whole = true;
    for (std::uint64_t at = 0; at < size && whole;) {
      off_t data = ::lseek(fd_, off_t(at), SEEK_DATA);
      if (data < 0 && errno == ENXIO) break;  // a hole up to the end
      if (data < 0) data = off_t(at);         // no hole-finding here: read on
      off_t hole = ::lseek(fd_, data, SEEK_HOLE);
      if (hole < 0) hole = off_t(size);
      const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t(hole), size);
      if (std::uint64_t(data) >= end) break;
      whole = readFully(fd_, std::uint64_t(data), bytes_ + data, std::size_t(end - std::uint64_t(data)));
      at = end;
    }
    size_ = std::size_t(size);
    if (!whole) return STG_E_READFAULT;
    if (::fstat(fd_, &after) == 0 && sameState(before, after)) return S_OK;
  }
  return STG_E_ACCESSDENIED;
}

bool FileCopyIo::readAt(std::uint64_t offset, void* buf, std::size_t n) {
  if (offset > size_ || n > size_ - offset) return false;
  if (n) std::memcpy(buf, bytes_ + offset, n);
  return true;
}

const std::uint8_t* FileCopyIo::view(std::uint64_t offset, std::size_t n) {
  return offset <= size_ && n <= size_ - offset ? bytes_ + offset : nullptr;
}

bool FileCopyIo::unchanged() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) != size_) return false;
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(std::min(kChunk, std::max<std::size_t>(size_, 1)));
  for (std::size_t at = 0; at < size_;) {
    const std::size_t n = std::min(kChunk, size_ - at);
    if (!readFully(fd_, at, chunk.get(), n) || std::memcmp(chunk.get(), bytes_ + at, n) != 0) return false;
    at += n;
  }
  return true;
}

bool FileCopyIo::holds(const char* path) { return FileIo::holds(path) && unchanged(); }

void FileCopyIo::commitStarts() { guard_ = Guard::Unknown; }

HRESULT FileCopyIo::commitEnded(HRESULT result) {
  if (guard_ == Guard::Refused) result = STG_E_NOTCURRENT;
  if (guard_ == Guard::Protected) result = STG_E_ACCESSDENIED;
  guard_ = Guard::Unknown;
  // Room left over from growing goes back once the commit is done.
  if (capacity_ - pageRounded(size_) > capacity_ / 8) {
    const std::size_t wanted = pageRounded(std::max<std::size_t>(size_, 1));
    if (void* shrunk = ::mremap(bytes_, capacity_, wanted, 0); shrunk != MAP_FAILED) capacity_ = wanted;
  }
  return result;
}

int FileCopyIo::passGuard() {
  if (fd_ < 0) return 0;
  // Looked at when the commit first writes, as late as can be.
  if (guard_ == Guard::Unknown)
    guard_ = tallix::writeProtected(fd_) ? Guard::Protected : unchanged() ? Guard::Through : Guard::Refused;
  switch (guard_) {
    case Guard::Protected: return EACCES;
    case Guard::Refused: return ESTALE;
    default: return 0;
  }
}

int FileCopyIo::rawWrite(std::uint64_t offset, const void* buf, std::size_t n) {
  if (const int e = passGuard()) return e;
  if (!reserve(offset + n)) return ENOMEM;
  if (fd_ < 0) {
    put(offset, buf, n);
    return 0;
  }
  // The file first, then the copy with just what reached the file: the two
  // stay alike even when a write fails half-way.
  const auto* p = static_cast<const std::uint8_t*>(buf);
  std::size_t done = 0;
  int error = 0;
  while (done < n) {
    const ssize_t wrote = ::pwrite(fd_, p + done, n - done, off_t(offset + done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = wrote < 0 ? errno : ENOSPC;
      break;
    }
    done += std::size_t(wrote);
  }
  put(offset, p, done);
  return error;
}

int FileCopyIo::sync() {
  bool torn = false;
  if (const int e = injectedWriteFailure(&torn)) return e;
  if (const int e = passGuard()) return e;
  return fd_ < 0 || ::fdatasync(fd_) == 0 ? 0 : errno;
}

int FileCopyIo::truncate(std::uint64_t size) {
  bool torn = false;
  if (const int e = injectedWriteFailure(&torn)) return e;
  if (const int e = passGuard()) return e;
  if (!reserve(size)) return ENOMEM;
  if (fd_ >= 0 && ::ftruncate(fd_, off_t(size)) != 0) return errno;
  if (size < size_) cut(std::size_t(size));
  else size_ = std::size_t(size);
  return 0;
}

}  // namespace tallix::cfb
