// Which names of a cabinet's entries may be unpacked into a folder: a name that would reach
// outside it, or name a device or a stream instead of a file, is refused. Shared by the stub,
// which refuses to unpack a cabinet holding one, and the packer's checks.
#pragma once

#include <stddef.h>

namespace pack {

// True when `name` (UTF-16, `length` units, no terminating NUL needed) is a relative path of
// one or more components separated by '\' or '/', each an ordinary file or folder name: not
// empty, not "." or "..", not ending in a dot or a space (Windows strips those, so "..." and
// ".. " are ".."), no ':' (drive letters and alternate streams), no wildcard, quote, pipe,
// angle bracket or control character, and not a device name (CON, PRN, AUX, NUL, COM0-9,
// LPT0-9, CONIN$, CONOUT$, also with an extension, as "nul.txt").
bool IsSafeEntryName(const char16_t* name, size_t length);

}  // namespace pack
