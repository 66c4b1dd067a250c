// Owners of the host's descriptors (owned.h): closed on every path out of a scope. Where a close
// can report a lost write, the caller releases the descriptor and closes it itself. Directory
// streams have theirs in owned_dir.h: this header is also read by the Windows tests' build of
// the SZDD reader, which has descriptors but no fdopendir.
#pragma once

#include <unistd.h>

#include "platform/owned.h"

namespace host {
namespace internal {

struct DescriptorCloser {
  static constexpr int kNull = -1;
  static void Close(int fd) { close(fd); }
};
using OwnedFd = TOwned<int, DescriptorCloser>;

}  // namespace internal
}  // namespace host
