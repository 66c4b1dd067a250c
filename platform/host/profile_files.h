// What the profile service and the file stores that keep its files share. Internal to the host
// platform.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "platform/host/ini_document.h"

namespace host {
namespace internal {

// A file name without a directory or drive: a bare profile name lives in the Windows directory.
inline bool IsBareProfileName(const char* file) {
  return !strpbrk(file, "\\/:");
}
// The Windows path of a profile named `file`.
std::string ProfilePath(const char* file);

// What a missing file reads as.
const IniDocument& EmptyProfile();

// The text of `ini` after the write: a null value deletes the entry and a null key the whole
// section, as Windows does.
std::string EditedProfile(const IniDocument& ini, const char* section, const char* key,
                          const char* value);

// The files whose writes fail (DenyProfileWrites), as they were named.
const std::vector<std::string>& DeniedProfileWrites();

}  // namespace internal
}  // namespace host
