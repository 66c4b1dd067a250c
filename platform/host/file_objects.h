// What the host's file and search handles hold, for the disk and the memory tree alike.
#pragma once

#include <stddef.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host/owned_fd.h"

namespace host {
namespace internal {
struct MemoryNode;
}  // namespace internal
}  // namespace host

struct FileObject {
  host::internal::OwnedFd fd;  // a file on the disk, or none for a memory file
  std::string bytes;           // a memory file opened for reading: its bytes as they were then
  // A memory file opened for writing: its node in the memory tree, whose bytes it reads and
  // writes in place.
  std::shared_ptr<host::internal::MemoryNode> written;
  size_t offset = 0;
};

struct FindObject {
  std::vector<files::FindEntry> entries;
  size_t next = 0;
};

namespace host {
namespace internal {

// Adds an entry to a search; false when its name does not fit.
bool AddFound(FindObject* search, const char* name, unsigned attributes, uint64_t size);
// Windows lists a directory's "." and ".." first; the rest in name order here, so that runs are
// repeatable.
void SortFound(FindObject* search);

}  // namespace internal
}  // namespace host
