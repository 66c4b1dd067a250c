// Profile (INI) file service: the four operations every script read and profile write uses.
//
// Semantics both implementations honour: section and key names compare without regard to
// ASCII case; blanks around keys and values and one pair of quotes enclosing a whole value are
// not part of it; at most size-1 characters are stored, always NUL-terminated; a null key lists
// the section's key names in file order (duplicates twice), each NUL-terminated, the list closed
// by a second NUL, and cut to fit (still ending in two NULs); a missing section or an empty
// section name gives an empty list. A file name without a directory names a file in the Windows
// directory.
#pragma once

#include <stddef.h>

namespace profile {

// GetPrivateProfileStringA with the default "". The count it returns is not meaningful.
void GetString(const char* section, const char* key, char* buffer, size_t size, const char* file);
// WritePrivateProfileStringA: creates file, section and entry as needed; a null value deletes
// the entry and a null key the whole section (deleting nothing that is there succeeds). True on
// success.
bool WriteString(const char* section, const char* key, const char* value, const char* file);
// GetProfileStringA / WriteProfileStringA: the same on the system profile WIN.INI.
void GetSystemString(const char* section, const char* key, char* buffer, size_t size);
bool WriteSystemString(const char* section, const char* key, const char* value);

}  // namespace profile
