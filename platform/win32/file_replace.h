// Putting a finished file in place of another where the system has no MoveFileExA (Windows 95
// and 98), kept apart so that it can be tested on every system.
#pragma once

namespace files {

// Renames `to` aside under a new name beside it, renames `from` into its place, and deletes the
// old file only then. False when `to` cannot be replaced (read-only, a directory) or the new file
// could not take its place: the old file is then where it was.
bool ReplaceByRenaming(const char* from, const char* to);

}  // namespace files
