// Owners of the host's descriptors and directory streams (owned.h): closed on every path out of
// a scope. Where a close can report a lost write, the caller releases the descriptor and closes
// it itself.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include "platform/owned.h"

namespace host {
namespace internal {

struct DescriptorCloser {
  static constexpr int kNull = -1;
  static void Close(int fd) { close(fd); }
};
using OwnedFd = TOwned<int, DescriptorCloser>;

struct DirectoryCloser {
  static constexpr DIR* kNull = nullptr;
  static void Close(DIR* dir) { closedir(dir); }
};
using OwnedDir = TOwned<DIR*, DirectoryCloser>;

// A stream over an open directory descriptor, which it takes over when it opens; the descriptor
// is closed either way.
inline OwnedDir OpenDirectoryStream(OwnedFd directory) {
  OwnedDir stream(fdopendir(directory.Get()));
  if (stream) directory.Release();
  return stream;
}

}  // namespace internal
}  // namespace host
