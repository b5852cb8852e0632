// Whole-file writes that never leave a half-written file behind: the data goes
// to a temporary file beside the target, which is renamed over it only when
// everything was written and flushed.
//
// Every such write goes through StagedFile, so that all of them treat the
// target alike: its name is followed as the system follows it (the folders
// in order, each relative link against the folder it sits in, so that ".."
// after a linked folder leads where the system leads); a link (or a chain
// of links) stays a link, and the file at the end of the chain is the one
// replaced; the new file takes that file's group and permissions (see
// StagedFile). A chain that loops, an existing target that is no regular
// file or one that is write-protected (WriteProtection.h) is not replaced:
// neither when the write starts nor when it ends, since another program
// may put something at the path meanwhile. The reasons given are French,
// as every text the user reads.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tallix {

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// A file made empty beside the target (in the folder that really holds the
// file at the end of its links, so that the rename never crosses file
// systems), under a hidden name that the folder takes whenever it takes the
// target's, however long that is; filled by Write or by another writer
// through its name (a printer writing a PDF), which Commit gives the
// target's place once it is whole. From its first byte on, no one may read
// it whom the target does not let: it has the target's group and
// permissions (and its owner's right to write, for the writer), owner-only
// when there is no target. Where the writer may not give it the target's
// group, it keeps only the owner's rights, so that the writer's own group
// gains nothing the target did not give it. Commit gives it the target's
// group and permissions as they are then (those of any new file when there
// is no target), flushes it to the disk and renames it over the target.
// Before that, Commit looks at the path again as the start did: where it
// now leads to another file, or to what the rules refuse (something that
// is no regular file, a file made write-protected), that is left alone,
// the staged file is removed at once and Commit fails, as a refusal at the
// start does (path() empty, failure() telling why). Destroyed uncommitted,
// it is removed and the target stays as it was.
class StagedFile {
 public:
  explicit StagedFile(const QString& target);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Empty when no file could be made beside the target, when the target
  // was refused (at the start or by Commit), and once committed.
  const QString& path() const { return path_; }
  // The file replaced: the end of the target's chain of links, as an
  // absolute path through no link (the target as given when its way could
  // not be followed).
  const QString& target() const { return target_; }
  // Why there is no staged file, or why a write or the commit failed; empty
  // while nothing did.
  const QString& failure() const { return failure_; }
  // Appends `data`; false (with the reason) when it could not all be written.
  bool Write(const QByteArray& data, QString* error = nullptr);
  bool Commit(QString* error = nullptr);

 private:
  bool fail(QString* error, const QString& reason);
  // Leaves the target alone for `reason`: the staged file goes at once.
  void refuse(const QString& reason);

  QString given_;   // the target as the caller named it, followed again by Commit
  QString target_;
  QString path_;
  QString failure_;  // why there is no staged file, or why a write failed
  int fd_ = -1;
};

// The bound of readWholeFile where its caller gives none.
inline constexpr std::uint64_t kMaxWholeFileSize = std::uint64_t(256) << 20;

// Reads a whole file through the opener of outside files (OutsideFile.h):
// false (and `data` empty) when it cannot be read, is no regular file or is
// larger than `bound`.
bool readWholeFile(const QString& path, QByteArray* data, std::uint64_t bound = kMaxWholeFileSize);

// File names arrive as 8-bit strings from the data model; on this system they
// are in the local 8-bit encoding (UTF-8).
QString filePathFromBytes(const char* path);

}  // namespace tallix
