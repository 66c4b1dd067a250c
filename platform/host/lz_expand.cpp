// The LZ expansion library on the host: paths opened by the file store (file_store.h), files
// handed to our own SZDD reader. A memory file handed over by the installer is read from an
// anonymous memory file (memfd) holding its bytes.
#include "platform/lz_expand.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/host/file_objects.h"
#include "platform/host/file_replace.h"
#include "platform/host/file_store.h"
#include "platform/host/lz_file.h"
#include "platform/host/lz_open.h"

namespace lzx {

int Open(const char* path, unsigned style) {
  return host::internal::Files().OpenLz(path, style);
}

int InitSource(FileHandle file) {
  host::internal::OwnedFd fd = std::move(file->fd);
  if (!fd) {
    // A memory file: its bytes as it was opened, in an anonymous file the reader can read.
    fd.Reset(memfd_create("tallow-lz", MFD_CLOEXEC));
    if (fd &&
        (!host::internal::WriteAll(fd.Get(), file->bytes) || lseek(fd.Get(), 0, SEEK_SET) != 0))
      fd.Reset();
  }
  files::CloseFile(file);
  return lz::AdoptDescriptor(std::move(fd), kOpenRead);
}

int CreateTarget(const char* path) {
  return Open(path, kOpenCreate);
}

int32_t Copy(int source, int dest) {
  return lz::Copy(source, dest);
}

void Close(int handle) {
  lz::Close(handle);
  host::internal::Files().ClosedLz(handle);
}

bool CloseTarget(int target) {
  if (target < 0) return false;
  Close(target);
  return true;
}

}  // namespace lzx
