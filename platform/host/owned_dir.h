// Owners of the host's directory streams (owned.h), beside the descriptors' (owned_fd.h).
#pragma once

#include <dirent.h>

#include "platform/host/owned_fd.h"

namespace host {
namespace internal {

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
