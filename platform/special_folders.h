// The shell's special folders.
#pragma once

#include "platform/paths.h"

namespace sys {

// SHGetMalloc, SHGetSpecialFolderLocation (no owner) and SHGetPathFromIDList into a kMaxPath
// buffer: 0 when a file-system path was obtained, 1 otherwise.
int GetSpecialFolder(int csidl, char* path);

}  // namespace sys
