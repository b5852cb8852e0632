// Whether a file may not be written: the one rule of the program, which the
// whole-file writer (AtomicFile.h) and the compound files (storage/) both
// ask.
//
// A file is write-protected when it has no write permission bit at all,
// which holds for the superuser too (as the platform's read-only attribute
// holds for administrators), or when the program's user may not write it
// (its permissions, a read-only mount, an immutable file).
//
// Plain C++ over the system's calls, beside the whole-file writer that the
// program and the download library link.
#pragma once

namespace tallix {

// The file `fd` (open in any mode, also O_PATH). A descriptor already open
// for writing still writes, so a writer that holds its file looks again
// before it writes.
bool writeProtected(int fd);

// The file at `path`, looked at through its name without opening it for
// reading or writing (which a FIFO would wait on); false when nothing is
// there.
bool writeProtectedAt(const char* path);

}  // namespace tallix
