#include "platform/WriteProtection.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallix {

bool writeProtected(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if ((st.st_mode & 0222) == 0) return true;
  // Asked for the effective user, of the open file itself; where the system
  // cannot ask through the descriptor, through its link in /proc.
  int asked = ::faccessat(fd, "", W_OK, AT_EACCESS | AT_EMPTY_PATH);
  if (asked != 0 && (errno == EINVAL || errno == ENOSYS)) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    asked = ::faccessat(AT_FDCWD, link, W_OK, AT_EACCESS);
  }
  return asked != 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY);
}

bool writeProtectedAt(const char* path) {
  if (!path || !*path) return false;
  const int fd = ::open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return false;
  const bool result = writeProtected(fd);
  ::close(fd);
  return result;
}

}  // namespace tallix
