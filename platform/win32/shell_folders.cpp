// Special folders through the shell's item identifier lists.
#include <string.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <shlobj.h>

#include "platform/special_folders.h"

namespace sys {

int GetSpecialFolder(int csidl, char* path) {
  path[0] = '\0';
  IMalloc* allocator;
  if (FAILED(SHGetMalloc(&allocator))) return 1;
  LPITEMIDLIST list;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list))) {
    allocator->Release();
    return 1;
  }
  BOOL found = SHGetPathFromIDListA(list, path);
  allocator->Free(list);
  allocator->Release();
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
