#include "platform/AtomicFile.h"

#include "platform/OutsideFile.h"
#include "platform/WriteProtection.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallix {

namespace {

// The permissions a file made new gets: read and write for everyone, less
// the umask. The umask is read from the system's account of the process,
// never set to learn it (that would change it for every thread meanwhile);
// where it cannot be read, owner-only.
mode_t newFileMode() {
  QByteArray status;
  if (readOutsideFile("/proc/self/status", 1 << 16, &status)) {
    const qsizetype at = status.indexOf("\nUmask:");
    if (at >= 0) {
      const qsizetype end = status.indexOf('\n', at + 1);
      bool ok = false;
      const uint mask = status.mid(at + 7, end < 0 ? -1 : end - at - 7).trimmed().toUInt(&ok, 8);
      if (ok) return 0666 & ~mode_t(mask);
    }
  }
  return 0600;
}

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;

// Where a write through a name lands, as the system finds it: the folder
// that holds the file, with every link of its own path followed (so that a
// ".." after a linked folder leads where the system leads), and the file's
// name in it.
struct LandingPlace {
  QByteArray folder, name;
  int error = 0;  // why there is none
};

// Follows `path` as the system follows it: its folder is resolved by the
// system, in order, each link against the folder it sits in; a link in the
// last place is read and followed in turn, relative to the folder it sits
// in, until a name that is no link (or no file yet). A chain that does not
// end within kMostLinks is refused, as the system refuses it.
LandingPlace landingPlace(QByteArray path) {
  for (int links = 0; links <= kMostLinks; ++links) {
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") return {{}, {}, EISDIR};
    char resolved[PATH_MAX];
    if (!::realpath(folder.constData(), resolved)) return {{}, {}, errno};
    folder = resolved;
    const QByteArray at = folder + (folder.endsWith('/') ? "" : "/") + name;
    struct stat st {};
    if (::lstat(at.constData(), &st) != 0) {
      if (errno == ENOENT) return {folder, name};
      return {{}, {}, errno};
    }
    if (!S_ISLNK(st.st_mode)) return {folder, name};
    QByteArray target(qsizetype(st.st_size) + 2, '\0');
    const ssize_t n = ::readlink(at.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size()) return {{}, {}, n < 0 ? errno : EAGAIN};  // gone, or changed meanwhile
    target.truncate(n);
    path = target.startsWith('/') ? target : folder + '/' + target;
  }
  return {{}, {}, ELOOP};
}

// Gives the staged file `fd` the group of `target` and answers the
// permissions it may have: the target's, or only their owner's part where
// the writer may not give it that group.
mode_t takeTargetGroup(int fd, const struct stat& target) {
  struct stat own {};
  const bool grouped =
      (::fstat(fd, &own) == 0 && own.st_gid == target.st_gid) || ::fchown(fd, uid_t(-1), target.st_gid) == 0;
  return target.st_mode & (grouped ? 0777 : 0700);
}

// The system's reason for the error `number`, in French as every text the
// user reads, whatever the system's own language.
QString reasonOf(int number) {
  switch (number) {
    case EACCES: return QStringLiteral("Permission refusée");
    case EPERM: return QStringLiteral("Opération non permise");
    case ENOENT: return QStringLiteral("Aucun fichier ou dossier de ce nom");
    case ENOTDIR: return QStringLiteral("Un élément du chemin n'est pas un dossier");
    case EISDIR: return QStringLiteral("C'est un dossier");
    case ELOOP: return QStringLiteral("Trop de niveaux de liens symboliques");
    case ENAMETOOLONG: return QStringLiteral("Nom de fichier trop long");
    case EROFS: return QStringLiteral("Système de fichiers en lecture seule");
    case ENOSPC: return QStringLiteral("Plus de place sur le disque");
    case EDQUOT: return QStringLiteral("Quota de disque dépassé");
    case EFBIG: return QStringLiteral("Fichier trop volumineux");
    case EIO: return QStringLiteral("Erreur d'entrée/sortie");
    case EMFILE:
    case ENFILE: return QStringLiteral("Trop de fichiers ouverts");
    case ENOMEM: return QStringLiteral("Mémoire insuffisante");
    case EBUSY: return QStringLiteral("Périphérique ou ressource occupé");
    case ETXTBSY: return QStringLiteral("Fichier occupé");
    case EXDEV: return QStringLiteral("Lien entre systèmes de fichiers différents");
    case EAGAIN: return QStringLiteral("Le chemin a changé pendant qu'il était lu");
    default: return QStringLiteral("Erreur système %1").arg(number);
  }
}

QString systemError() { return reasonOf(errno); }

// The system's error met at `name`.
QString systemErrorAt(const QString& name) { return QStringLiteral("%1 : %2").arg(name, systemError()); }

// The name that the landing place `place` gives the file.
QByteArray endOf(const LandingPlace& place) {
  return place.folder + (place.folder.endsWith('/') ? "" : "/") + place.name;
}

// Why the rules leave alone what stands at `end` (a name through no link),
// empty when they let it be replaced; `st` receives what stands there and
// `exists` whether anything does. Only a regular file may be replaced, and
// not one that is write-protected. What is no regular file is never opened,
// not even to be looked at (a FIFO would wait for a partner); a regular
// file is looked at through a descriptor that neither reads nor writes.
QString refusalAt(const QByteArray& end, struct stat* st, bool* exists) {
  *exists = false;
  const QString shown = QFile::decodeName(end);
  if (::lstat(end.constData(), st) != 0)
    return errno == ENOENT ? QString() : systemErrorAt(shown);
  *exists = true;
  if (!S_ISREG(st->st_mode)) return QStringLiteral("%1 n'est pas un fichier ordinaire").arg(shown);
  const int fd = ::open(end.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return systemErrorAt(shown);
  QString refusal;
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode))
    refusal = QStringLiteral("%1 n'est pas un fichier ordinaire").arg(shown);  // swapped meanwhile
  else if (writeProtected(fd))
    refusal = QStringLiteral("%1 est protégé en écriture").arg(shown);
  ::close(fd);
  return refusal;
}

// Why a write or a commit finds no staged file beside `target`.
QString notStaged(const QString& target) { return QStringLiteral("Aucun fichier en cours à côté de %1").arg(target); }

// `bytes` cut to at most `size`, before a character: the system's names are
// UTF-8, and a name cut inside a character would not read back as the
// name that was made.
QByteArray cutBeforeCharacter(const QByteArray& bytes, qsizetype size) {
  if (size >= bytes.size()) return bytes;
  while (size > 0 && (uchar(bytes[size]) & 0xC0) == 0x80) --size;
  return bytes.left(size);
}

// The name of a file staged beside the file `name`: hidden, with a random
// part that tells it from any other staged there, and the target's suffix
// (a printer picks its format by it). It holds at most `longest` bytes, the
// folder's bound for a name, so that any name the folder takes can be
// written: where the target's name leaves too little room, its base is
// shortened first, then its suffix.
QByteArray stagedName(const QString& name, quint32 random, qsizetype longest) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  QByteArray base = QFile::encodeName(dot < 0 ? name : name.left(dot));
  QByteArray suffix = dot < 0 || dot == name.size() - 1 ? QByteArray() : QFile::encodeName(name.mid(dot));
  const QByteArray mark = '.' + QByteArray::number(random, 16).rightJustified(8, '0');
  const qsizetype room = std::max<qsizetype>(longest - 1 - mark.size(), 0);
  base = cutBeforeCharacter(base, std::max<qsizetype>(room - suffix.size(), 0));
  suffix = cutBeforeCharacter(suffix, room - base.size());
  return '.' + base + mark + suffix;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
  StagedFile staged(path);
  return staged.Write(data, error) && staged.Commit(error);
}

bool readWholeFile(const QString& path, QByteArray* data, std::uint64_t bound) {
  return readOutsideFile(QFile::encodeName(path).constData(), bound, data);
}

StagedFile::StagedFile(const QString& target) : given_(target) {
  const LandingPlace place = landingPlace(QFile::encodeName(target));
  if (place.error) {
    target_ = target;
    errno = place.error;
    failure_ = systemErrorAt(target);
    return;
  }
  const QByteArray end = endOf(place);
  target_ = QFile::decodeName(end);
  struct stat targetStat {};
  bool exists = false;
  failure_ = refusalAt(end, &targetStat, &exists);
  if (!failure_.isEmpty()) return;
  // Beside the file itself, in the folder the system found, so that the
  // rename stays within one folder (and one file system).
  const QString folder = QFile::decodeName(place.folder);
  const long longest = ::pathconf(place.folder.constData(), _PC_NAME_MAX);
  for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
    const QByteArray staged =
        stagedName(QFile::decodeName(place.name), QRandomGenerator::global()->generate(), longest > 0 ? longest : NAME_MAX);
    const QString name =
        QStringLiteral("%1/%2").arg(folder == QLatin1String("/") ? QString() : folder, QFile::decodeName(staged));
    // Made new, so no other file is ever taken over, and owner-only until
    // it has the target's group.
    fd_ = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd_ >= 0) {
      path_ = name;
    } else if (errno != EEXIST) {
      failure_ = systemErrorAt(folder);
      return;  // not a clash of names: the folder refuses
    }
  }
  if (fd_ < 0) {
    failure_ = QStringLiteral("Aucun nom libre à côté de %1").arg(target_);
    return;
  }
  if (exists) ::fchmod(fd_, takeTargetGroup(fd_, targetStat) | S_IWUSR);
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.isEmpty()) QFile::remove(path_);
}

bool StagedFile::fail(QString* error, const QString& reason) {
  if (failure_.isEmpty()) failure_ = reason;
  if (error) *error = failure_;
  return false;
}

void StagedFile::refuse(const QString& reason) {
  failure_ = reason;
  ::close(fd_);
  fd_ = -1;
  QFile::remove(path_);
  path_.clear();
}

bool StagedFile::Write(const QByteArray& data, QString* error) {
  if (fd_ < 0 || !failure_.isEmpty()) return fail(error, notStaged(target_));
  for (qsizetype done = 0; done < data.size();) {
    const ssize_t n = ::write(fd_, data.constData() + done, size_t(data.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(error, n < 0 ? systemError() : QStringLiteral("Rien n'a pu être écrit"));
    done += n;
  }
  return true;
}

bool StagedFile::Commit(QString* error) {
  if (fd_ < 0 || !failure_.isEmpty()) return fail(error, notStaged(target_));
  // A write can last (a download over a slow line, a trace kept for a
  // whole session): what stands at the path now is looked at again, and
  // what another program put there meanwhile is left alone as it would
  // have been at the start. The path must still lead to the file the
  // staged one sits beside.
  const LandingPlace place = landingPlace(QFile::encodeName(given_));
  const QByteArray target = place.error ? QByteArray() : endOf(place);
  struct stat targetStat {};
  bool exists = false;
  QString refusal;
  if (place.error) {
    errno = place.error;
    refusal = systemErrorAt(given_);
  } else if (target != QFile::encodeName(target_)) {
    refusal = QStringLiteral("%1 mène à un autre fichier depuis le début de l'écriture").arg(given_);
  } else {
    refusal = refusalAt(target, &targetStat, &exists);
  }
  if (!refusal.isEmpty()) {
    refuse(refusal);
    return fail(error, refusal);
  }
  // Whole now, it takes the group and permissions it is to keep: an existing
  // target's, or those of any new file; and it is on the disk before it
  // takes the target's name, so that a crash leaves one file or the other.
  const QByteArray staged = QFile::encodeName(path_);
  const mode_t mode = exists ? takeTargetGroup(fd_, targetStat) : newFileMode();
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) return fail(error, systemError());
  if (std::rename(staged.constData(), target.constData()) != 0) return fail(error, systemError());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
  return true;
}

QString filePathFromBytes(const char* path) { return path ? QFile::decodeName(path) : QString(); }

}  // namespace tallix
