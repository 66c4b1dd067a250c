// The LZ expansion library on the host: paths resolved inside the sandbox, files handed to our
// own SZDD reader. With memory files on, the reader works on anonymous memory files (memfd)
// holding a memory file's bytes, and a destination's bytes go into the memory tree when it is
// closed.
#include "platform/lz_expand.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/file_system.h"
#include "platform/host/file_objects.h"
#include "platform/host/file_replace.h"
#include "platform/host/lz_file.h"
#include "platform/host/lz_open.h"
#include "platform/host/memory_files.h"
#include "platform/host/memory_tree.h"
#include "platform/host/sandbox.h"

namespace lzx {
namespace {

// Destinations in the memory tree, by handle: the full path and a second descriptor of the
// anonymous file that the reader writes.
struct MemoryDestination {
  std::string path;
  int fd;
};

std::map<int, MemoryDestination>& MemoryDestinations() {
  static std::map<int, MemoryDestination> destinations;
  return destinations;
}

int OpenInMemory(const char* path, unsigned style) {
  host::internal::MemoryPlace place;
  if (!host::internal::ResolveInMemory(path, &place) || place.name == ".")
    return lz::kErrorBadInHandle;
  if (style != kOpenRead && style != kOpenCreate) return lz::kErrorBadValue;
  int fd = memfd_create("tallow-lz", MFD_CLOEXEC);
  if (fd < 0) return lz::kErrorBadInHandle;
  if (style == kOpenRead) {
    const std::string* bytes = host::internal::MemoryFileBytes(place);
    if (!bytes || !host::internal::WriteAll(fd, *bytes) || lseek(fd, 0, SEEK_SET) != 0) {
      close(fd);
      return lz::kErrorBadInHandle;
    }
    return lz::AdoptDescriptor(fd, style);
  }
  // Windows will not open a read-only file for writing; the file is emptied when it opens.
  bool refused = place.node && (place.node->attributes & files::kReadOnly);
  int kept = refused ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0 || !host::internal::WriteMemoryFile(place, std::string())) {
    if (kept >= 0) close(kept);
    close(fd);
    return lz::kErrorBadInHandle;
  }
  int handle = lz::AdoptDescriptor(fd, style);
  if (handle < 0) {
    close(kept);
    return handle;
  }
  MemoryDestinations()[handle] = MemoryDestination{place.full.Text(), kept};
  return handle;
}

}  // namespace

int Open(const char* path, unsigned style) {
  if (host::internal::MemoryFilesOn()) return OpenInMemory(path, style);
  host::internal::Location location;
  if (!host::internal::Resolve(path, &location) || location.name() == ".")
    return lz::kErrorBadInHandle;
  int fd = -1;
  if (style == kOpenRead) {
    fd = location.Open(O_RDONLY);
  } else if (style == kOpenCreate) {
    // Windows will not open a read-only file for writing; the host's root would.
    struct stat info;
    if (location.Stat(&info) && !(info.st_mode & S_IWUSR)) return lz::kErrorBadInHandle;
    fd = location.Open(O_WRONLY | O_CREAT | O_TRUNC, 0666);
  } else {
    return lz::kErrorBadValue;
  }
  return lz::AdoptDescriptor(fd, style);
}

int InitSource(FileHandle file) {
  int fd = file->fd;
  file->fd = -1;
  if (fd < 0) {
    // A memory file: its bytes as it was opened, in an anonymous file the reader can read.
    fd = memfd_create("tallow-lz", MFD_CLOEXEC);
    if (fd >= 0 && (!host::internal::WriteAll(fd, file->bytes) || lseek(fd, 0, SEEK_SET) != 0)) {
      close(fd);
      fd = -1;
    }
  }
  files::CloseFile(file);
  return fd < 0 ? lz::kErrorBadInHandle : lz::AdoptDescriptor(fd, kOpenRead);
}

int CreateTarget(const char* path) {
  return Open(path, kOpenCreate);
}

int32_t Copy(int source, int dest) {
  return lz::Copy(source, dest);
}

void Close(int handle) {
  lz::Close(handle);
  auto found = MemoryDestinations().find(handle);
  if (found == MemoryDestinations().end()) return;
  // What the reader wrote goes into the memory tree, where the destination still is.
  std::string bytes;
  host::internal::MemoryPlace place;
  if (lseek(found->second.fd, 0, SEEK_SET) == 0 &&
      host::internal::ReadAll(found->second.fd, &bytes) &&
      host::internal::ResolveInMemory(found->second.path.c_str(), &place)) {
    host::internal::WriteMemoryFile(place, std::move(bytes));
  }
  close(found->second.fd);
  MemoryDestinations().erase(found);
}

bool CloseTarget(int target) {
  if (target < 0) return false;
  Close(target);
  return true;
}

}  // namespace lzx
