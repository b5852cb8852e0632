// The byte store under a compound file: a file on disk, a buffer in memory
// (for the fuzz target and for tests), or a private copy of a file in memory
// (FileCopy.h). Writes can be made to fail on purpose (see
// StorageTestHooks.h) to prove that a failed write loses nothing.
#pragma once

#include "platform/storage/StorageTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tallix::cfb {

class FileIo {
 public:
  virtual ~FileIo() = default;
  // Reads exactly `n` bytes; false on an error or a short read.
  virtual bool readAt(std::uint64_t offset, void* buf, std::size_t n) = 0;
  // These return 0 or an errno value. A write that is made to fail on
  // purpose may still write half of its bytes (a torn write).
  int writeAt(std::uint64_t offset, const void* buf, std::size_t n);
  virtual int sync() = 0;
  virtual int truncate(std::uint64_t size) = 0;
  virtual std::uint64_t size() = 0;
  // The descriptor for locks, or -1.
  virtual int fd() const { return -1; }
  // Closes the file (releasing its locks); later reads and writes fail.
  virtual void close() {}
  // Whether `path` names the file this store works on (the same file of the
  // same device), as it was when last read or written here.
  virtual bool holds(const char* path);
  // The bytes [offset, offset + n) where the store holds them in memory,
  // valid until its next write; null where it does not.
  virtual const std::uint8_t* view(std::uint64_t, std::size_t) { return nullptr; }
  // Around each commit (CompoundFile::commit): a store may refuse the
  // commit's writes, and `commitEnded` gives the commit's result.
  virtual void commitStarts() {}
  virtual HRESULT commitEnded(HRESULT result) { return result; }

 protected:
  virtual int rawWrite(std::uint64_t offset, const void* buf, std::size_t n) = 0;
};

// Reads exactly `n` bytes of the file `fd` at `offset`; false on an error or
// a short read.
bool readFully(int fd, std::uint64_t offset, void* buf, std::size_t n);

// Owns the descriptor and closes it when destroyed.
std::shared_ptr<FileIo> makePosixFileIo(int fd);
std::shared_ptr<FileIo> makeMemoryFileIo(std::vector<std::uint8_t> bytes,
                                         std::vector<std::uint8_t>** contents = nullptr);

// The injected failure for the next write, sync or truncate: 0 to go on.
// `torn` is set when a failing write should still write half of its bytes.
int injectedWriteFailure(bool* torn);

}  // namespace tallix::cfb
