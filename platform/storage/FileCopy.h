// The byte store of a storage that works on a private copy of its file: the
// file is read whole into memory when it opens, and every read is answered
// from the copy, so that whatever another program does to the file later
// (writes into it, cuts it, replaces or removes it) the storage sees its own
// bytes. The file stays open, holding the share locks for the other openers.
//
// A commit is written through to that file, in place, only while the file
// still holds exactly the copy's bytes and may still be written (both looked
// at when the commit first writes): the commit then keeps the file whole at
// every step, as it keeps any compound file. A file that changed is not
// touched, and the commit ends with STG_E_NOTCURRENT; nor is one that has
// become write-protected (platform/WriteProtection.h), though the descriptor
// opened before would still write it: STG_E_ACCESSDENIED, as an open for
// writing gives. A copy that holds no file (made new, or its file closed) is
// written in memory only; StgWriteCopy gives it a file.
#pragma once

#include "platform/storage/FileIo.h"

#include <cstddef>
#include <cstdint>

namespace tallix::cfb {

class FileCopyIo final : public FileIo {
 public:
  FileCopyIo() = default;
  ~FileCopyIo() override;
  FileCopyIo(const FileCopyIo&) = delete;
  FileCopyIo& operator=(const FileCopyIo&) = delete;

  // Reads the regular file `fd` whole into the copy and holds it (the
  // descriptor is the copy's from now on, also on failure). A file that is
  // written while it is read is read again; one larger than `bound` is
  // refused (STG_E_ACCESSDENIED).
  HRESULT readFrom(int fd, std::uint64_t bound);
  // Holds `fd` instead of the file held so far (which is closed): a file
  // whose bytes are now exactly the copy's.
  void hold(int fd);
  // The copy's bytes, as last committed.
  const std::uint8_t* data() const { return bytes_; }

  bool readAt(std::uint64_t offset, void* buf, std::size_t n) override;
  const std::uint8_t* view(std::uint64_t offset, std::size_t n) override;
  int sync() override;
  int truncate(std::uint64_t size) override;
  std::uint64_t size() override { return size_; }
  int fd() const override { return fd_; }
  void close() override;
  // The held file at `path`, still with exactly the copy's bytes.
  bool holds(const char* path) override;
  void commitStarts() override;
  HRESULT commitEnded(HRESULT result) override;

 private:
  int rawWrite(std::uint64_t offset, const void* buf, std::size_t n) override;
  // Whether the held file has exactly the copy's bytes.
  bool unchanged() const;
  // Before a write: whether it goes through to the held file (0), or the
  // error that refuses it because the file changed or became write-protected.
  int passGuard();
  bool reserve(std::uint64_t size);
  void cut(std::size_t size);
  void put(std::uint64_t offset, const void* buf, std::size_t n);

  // The copy, in memory mapped for it: bytes past size_ are zero.
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  int fd_ = -1;
  // Whether the held file was found unchanged and writable for the current
  // commit (Through), found write-protected (Protected) or changed
  // (Refused), or is still to be looked at.
  enum class Guard { Unknown, Through, Protected, Refused } guard_ = Guard::Unknown;
};

}  // namespace tallix::cfb
