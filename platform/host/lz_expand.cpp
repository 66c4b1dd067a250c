// The LZ expansion library on the host: paths resolved inside the sandbox, files handed to our
// own SZDD reader.
#include "platform/lz_expand.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/host/lz_file.h"
#include "platform/host/sandbox.h"

namespace lzx {

static_assert(kOpenRead == lz::kOfRead && kOpenCreate == lz::kOfCreate, "LZOpenFileA styles");

int Open(const char* path, unsigned style) {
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

int32_t Copy(int source, int dest) {
  return lz::Copy(source, dest);
}

void Close(int handle) {
  lz::Close(handle);
}

}  // namespace lzx
