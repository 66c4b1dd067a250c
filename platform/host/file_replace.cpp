#include "platform/host/file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/owned_fd.h"

namespace host {
namespace internal {
namespace {

// Attempts at a free temporary name before giving up.
constexpr int kTemporaryNameAttempts = 100;

}  // namespace

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

bool ReadAll(int fd, std::string* bytes) {
  char chunk[65536];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes->append(chunk, static_cast<size_t>(got));
  }
}

bool ReplaceFile(const Location& location, const std::string& bytes) {
  static unsigned counter = 0;
  if (location.directory() < 0 || location.directoryOnly() || location.name() == ".") return false;
  const int directory = location.directory();
  const char* name = location.name().c_str();
  struct stat old;
  bool exists = location.Stat(&old);
  // Read-only is the lack of the owner's write permission, whoever runs the tests.
  if (exists && (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR))) return false;

  std::string temporary;
  OwnedFd fd;
  for (int attempt = 0; !fd && attempt < kTemporaryNameAttempts; ++attempt) {
    // Short, so that it fits wherever the file's own name does.
    temporary = ".~tallow" + std::to_string(getpid()) + "." + std::to_string(++counter);
    fd.Reset(openat(directory, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) return false;
  }
  if (!fd) return false;
  bool ok = (!exists || fchmod(fd.Get(), old.st_mode & 07777) == 0) && WriteAll(fd.Get(), bytes) &&
            fsync(fd.Get()) == 0;
  // A write the system kept back can still fail at the close.
  ok = close(fd.Release()) == 0 && ok;
  ok = ok && renameat(directory, temporary.c_str(), directory, name) == 0;
  if (!ok) unlinkat(directory, temporary.c_str(), 0);
  return ok;
}

}  // namespace internal
}  // namespace host
