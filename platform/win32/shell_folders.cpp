// Special folders through the shell's item identifier lists.
#include <shlobj.h>
#include <windows.h>

#include "platform/system.h"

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
  return 0;
}

}  // namespace sys
