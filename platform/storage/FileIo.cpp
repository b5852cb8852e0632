/*
 * Puts the byte store behind two implementations, one over a POSIX descriptor and one over a byte
 * vector. Every write, sync and truncate first asks the process-wide injector in g_injection
 * whether to fail. FileIo::writeAt does that check and otherwise hands the bytes to the subclass's
 * private rawWrite, so the injector sees calls in the order they reach any store. All stores in
 * the process share that injector state, which the testhooks functions arm, clear and count.
 */
#include "platform/storage/FileIo.h"

#include "platform/storage/StorageTestHooks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace tallix::cfb {

// When the injector fails this write with torn set, half the bytes (rounded down, so 3 of 7) are
// written first, but only at a nonzero offset; a write at offset 0 fails with nothing written.
// rawWrite's own result is dropped there, so the caller sees the injected error.
int FileIo::writeAt(std::uint64_t offset, const void* buf, std::size_t n) {
  bool torn = false;
  if (const int e = injectedWriteFailure(&torn)) {
    if (torn && offset != 0) rawWrite(offset, buf, n / 2);
    return e;
  }
  return rawWrite(offset, buf, n);
}

// Loops because pread may return fewer bytes than asked. EINTR retries the same read, and a return
// of 0 (end of file) counts as failure, so a request reaching past the end gives false, never a
// short buffer.
bool readFully(int fd, std::uint64_t offset, void* buf, std::size_t n) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    offset += std::uint64_t(got);
    n -= std::size_t(got);
  }
  return true;
}

// Compares the device and inode of the open descriptor with those the path has now. A file renamed
// away, or another put at its name, gives false, and so does a store without a descriptor.
bool FileIo::holds(const char* path) {
  struct stat open {}, named {};
  return fd() >= 0 && ::fstat(fd(), &open) == 0 && ::stat(path, &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

namespace {

// armed starts the countdown, remaining is how many more calls pass before the first failure, and
// count is how many calls passed, armed or not.
struct Injection {
  bool armed = false;
  int remaining = 0;
  int error = 0;
  bool torn = false;
  int count = 0;
} g_injection;

class PosixFileIo : public FileIo {
 public:
  explicit PosixFileIo(int fd) : fd_(fd) {}
  ~PosixFileIo() override { close(); }
  void close() override {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

  bool readAt(std::uint64_t offset, void* buf, std::size_t n) override { return readFully(fd_, offset, buf, n); }

  int sync() override {
    bool torn = false;
    if (const int e = injectedWriteFailure(&torn)) return e;
    return ::fdatasync(fd_) == 0 ? 0 : errno;
  }

  int truncate(std::uint64_t size) override {
    bool torn = false;
    if (const int e = injectedWriteFailure(&torn)) return e;
    return ::ftruncate(fd_, off_t(size)) == 0 ? 0 : errno;
  }

  std::uint64_t size() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? std::uint64_t(st.st_size) : 0;
  }

  int fd() const override { return fd_; }

 private:
  // A pwrite that stores 0 bytes while bytes remain is reported as ENOSPC, so the loop cannot spin
  // forever.
  int rawWrite(std::uint64_t offset, const void* buf, std::size_t n) override {
    const auto* p = static_cast<const char*>(buf);
    while (n > 0) {
      const ssize_t put = ::pwrite(fd_, p, n, off_t(offset));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      if (put == 0) return ENOSPC;
      p += put;
      offset += std::uint64_t(put);
      n -= std::size_t(put);
    }
    return 0;
  }

  int fd_;
};

class MemoryFileIo : public FileIo {
 public:
  explicit MemoryFileIo(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool readAt(std::uint64_t offset, void* buf, std::size_t n) override {
    // offset is checked first so that size - offset cannot wrap; a read ending exactly at the end
    // of the vector succeeds.
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    if (n) std::memcpy(buf, bytes_.data() + offset, n);
    return true;
  }
  int sync() override {
    bool torn = false;
    return injectedWriteFailure(&torn);
  }
  int truncate(std::uint64_t size) override {
    bool torn = false;
    if (const int e = injectedWriteFailure(&torn)) return e;
    bytes_.resize(std::size_t(size));
    return 0;
  }
  std::uint64_t size() override { return bytes_.size(); }
  const std::uint8_t* view(std::uint64_t offset, std::size_t n) override {
    return offset <= bytes_.size() && n <= bytes_.size() - offset ? bytes_.data() + offset : nullptr;
  }

  std::vector<std::uint8_t> bytes_;

 private:
  int rawWrite(std::uint64_t offset, const void* buf, std::size_t n) override {
    // A write past the end grows the vector and zero-fills any gap: 4 bytes at offset 10 of a
    // 6-byte buffer give 14 bytes, with bytes 6 to 9 zero.
    if (offset + n > bytes_.size()) bytes_.resize(std::size_t(offset + n));
    if (n) std::memcpy(bytes_.data() + offset, buf, n);
    return 0;
  }
};

}  // namespace

std::shared_ptr<FileIo> makePosixFileIo(int fd) { return std::make_shared<PosixFileIo>(fd); }

std::shared_ptr<FileIo> makeMemoryFileIo(std::vector<std::uint8_t> bytes,
                                         std::vector<std::uint8_t>** contents) {
  auto io = std::make_shared<MemoryFileIo>(std::move(bytes));
  // The pointer is into this store's own vector, so it is usable only while the store lives.
  if (contents) *contents = &io->bytes_;
  return io;
}

// Unarmed, each call passes and is counted. Armed, the first `remaining` calls pass and are
// counted; after that each call returns the error, uncounted, until clearWriteFailures. torn is
// reported only on the first failing call, since it is reset as it is read.
int injectedWriteFailure(bool* torn) {
  *torn = false;
  Injection& in = g_injection;
  if (!in.armed) {
    ++in.count;
    return 0;
  }
  if (in.remaining > 0) {
    --in.remaining;
    ++in.count;
    return 0;
  }
  *torn = std::exchange(in.torn, false);
  return in.error;
}

namespace testhooks {

void failWritesAfter(int writesBeforeFailure, int error, bool tornWrite) {
  // A negative count is taken as 0, so the very next call fails; the pass counter restarts at 0.
  g_injection = Injection{true, std::max(0, writesBeforeFailure), error, tornWrite, 0};
}
void clearWriteFailures() { g_injection.armed = false; }
int writeCount() { return g_injection.count; }
void resetWriteCount() { g_injection.count = 0; }

}  // namespace testhooks
}  // namespace tallix::cfb
