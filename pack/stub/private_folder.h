// The folder the medium is unpacked into: new, under the user's temporary folder, named from
// the system's random numbers and created exclusively, so nobody can have put anything there
// first; removed with everything in it at the end.
#pragma once

#include "pack/stub/wide_text.h"

namespace stub {

// Creates the folder and puts its full path (no trailing backslash) into `path`. False when
// there is no temporary folder or no new folder could be made there.
bool CreatePrivateFolder(WideBuffer* path);

// Removes the folder and everything below it. A reparse point (a junction, a symbolic link) is
// removed itself and never entered, so nothing outside the folder is touched. Tries again for a
// while when something is still in use.
void RemoveTree(const wchar_t* folder);

}  // namespace stub
