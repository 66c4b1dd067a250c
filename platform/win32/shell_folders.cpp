// Special folders through the shell's item identifier lists.
#include <string.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <shlobj.h>

#include "platform/special_folders.h"

namespace sys {

namespace {

// The shell's allocator, which frees the lists the shell hands out (on Windows 95 it is not the
// component model's task allocator), released on every path out.
struct ShellAllocator {
  IMalloc* allocator = nullptr;
  ShellAllocator() = default;
  ShellAllocator(const ShellAllocator&) = delete;
  ShellAllocator& operator=(const ShellAllocator&) = delete;
  ~ShellAllocator() {
    if (allocator) allocator->Release();
  }
};

}  // namespace

int GetSpecialFolder(int csidl, char* path) {
  path[0] = '\0';
  ShellAllocator shell;
  if (FAILED(SHGetMalloc(&shell.allocator))) {
    shell.allocator = nullptr;  // not promised on failure
    return 1;
  }
  LPITEMIDLIST list;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list))) return 1;
  BOOL found = SHGetPathFromIDListA(list, path);
  shell.allocator->Free(list);
  if (!found) {
    path[0] = '\0';
    return 1;
  }
  // Wine ends some folders (those linked to Unix directories) with a backslash; Windows gives
  // none except for a drive's root, and callers append "\name" to the path.
  size_t length = strlen(path);
  if (length > 3 && path[length - 1] == '\\') path[length - 1] = '\0';
  return 0;
}

}  // namespace sys
