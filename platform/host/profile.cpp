// Profile service: the files are the chosen file store's (file_store.h), which parses and
// keeps them (profile_on_disk.cpp, memory_files.cpp); here are what both share, the runner's
// own profile and the reading of a parsed file.
#include "platform/profile.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/file_store.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/host/ini_document.h"
#include "platform/host/profile_files.h"
#include "platform/random.h"
#include "platform/tstring.h"

namespace host {
namespace {

constexpr const char* kSystemProfile = "WIN.INI";

// The runner's own profile (KeepPrivateProfile): its name (empty: none) and its text, parsed.
struct PrivateProfile {
  std::string name;
  std::shared_ptr<const IniDocument> document;
};

PrivateProfile& Private() {
  static PrivateProfile profile;
  return profile;
}

std::vector<std::string>& DeniedWrites() {
  static std::vector<std::string> denied;
  return denied;
}

// The section's key names, each NUL-terminated, closed by one more NUL; a list that does not
// fit is cut so that it still ends in two NULs within `size` bytes.
void FillKeyList(const IniDocument::Section* section, char* buffer, size_t size) {
  size_t used = 0;
  if (section) {
    for (const IniDocument::Entry& entry : section->entries) {
      size_t length = entry.key.size() + 1;
      if (used + length + 1 <= size) {
        memcpy(buffer + used, entry.key.c_str(), length);
        used += length;
        continue;
      }
      if (used + 2 <= size) {
        size_t room = size - 2 - used;
        memcpy(buffer + used, entry.key.data(), room);
        buffer[size - 2] = '\0';
        buffer[size - 1] = '\0';
        return;
      }
      break;  // the last whole key already filled all but the closing NUL
    }
  }
  buffer[used] = '\0';
  if (used == 0 && size >= 2) buffer[1] = '\0';
}

// The file's text as a read sees it: null for a file that is missing or unusable.
std::shared_ptr<const IniDocument> ReadDocument(const char* file) {
  std::shared_ptr<const IniDocument> document;
  if (!file || !*file) return document;
  if (internal::IsPrivateProfile(file)) return Private().document;
  return internal::Files().ReadProfile(file);
}

// `file` is null or empty when it names no file.
void GetFrom(const char* file, const char* section, const char* key, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  std::shared_ptr<const IniDocument> document;
  // Only a null section is no name; an empty one names the section "[]".
  bool named = section != nullptr;
  if (named) document = ReadDocument(file);
  const IniDocument& ini = document ? *document : internal::EmptyProfile();
  const IniDocument::Section* found = named ? ini.FindSection(section) : nullptr;
  if (!key) {
    FillKeyList(found, buffer, size);
    return;
  }
  const IniDocument::Entry* entry = found ? found->Find(key) : nullptr;
  CopyTruncated(buffer, size, entry ? entry->value.c_str() : "");
}

}  // namespace

void DenyProfileWrites(const char* windowsPath, bool deny) {
  auto& denied = DeniedWrites();
  for (auto it = denied.begin(); it != denied.end();) {
    it = EqualsNoCase(it->c_str(), windowsPath) ? denied.erase(it) : it + 1;
  }
  if (deny) denied.push_back(windowsPath);
}

std::string KeepPrivateProfile(const std::string& text) {
  char digits[2 * 8 + 1];
  sys::RandomHexName(digits, 8);
  std::string name = std::string("\\\\?\\tallow-run\\") + digits + ".ini";
  Private() = {name, std::make_shared<const IniDocument>(text)};
  return name;
}

namespace internal {

const IniDocument& EmptyProfile() {
  static const IniDocument empty{std::string()};
  return empty;
}

std::string ProfilePath(const char* file) {
  return IsBareProfileName(file) ? WindowsDirectory() + "\\" + file : std::string(file);
}

const std::vector<std::string>& DeniedProfileWrites() {
  return DeniedWrites();
}

// The text of `ini` after the write: a null value deletes the entry and a null key the whole
// section, as Windows does.
std::string EditedProfile(const IniDocument& ini, const char* section, const char* key,
                          const char* value) {
  return !key     ? ini.WithoutSection(section)
         : !value ? ini.WithoutEntry(section, key)
                  : ini.WithValue(section, key, value);
}

bool IsPrivateProfile(const char* name) {
  return !Private().name.empty() && Private().name == name;
}

void ResetProfiles() {
  Private() = PrivateProfile();
  DeniedWrites().clear();
}

}  // namespace internal
}  // namespace host

namespace profile {

// An empty file name names no file: reads give nothing and writes fail.
void GetString(const char* section, const char* key, char* buffer, size_t size, const char* file) {
  host::GetFrom(file, section, key, buffer, size);
}

bool WriteString(const char* section, const char* key, const char* value, const char* file) {
  if (!file || !*file) return false;
  return host::internal::Files().WriteProfile(file, section, key, value);
}

void GetSystemString(const char* section, const char* key, char* buffer, size_t size) {
  GetString(section, key, buffer, size, host::kSystemProfile);
}

bool WriteSystemString(const char* section, const char* key, const char* value) {
  return WriteString(section, key, value, host::kSystemProfile);
}

}  // namespace profile
