#include "platform/host/file_attributes.h"

#include <string.h>

#include <map>
#include <utility>

#include "platform/file_system.h"
#include "platform/tstring.h"

namespace host {
namespace internal {
namespace {

using Identity = std::pair<dev_t, ino_t>;

std::map<Identity, unsigned>& Extra() {
  static std::map<Identity, unsigned> extra;
  return extra;
}

bool MatchesWildcards(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern && (*pattern == '?' || AsciiLower(*pattern) == AsciiLower(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return !*pattern;
}

}  // namespace

unsigned AttributesOf(const struct stat& info) {
  unsigned attributes = S_ISDIR(info.st_mode) ? files::kDirectory : files::kArchive;
  if (!(info.st_mode & S_IWUSR)) attributes |= files::kReadOnly;
  auto extra = Extra().find(Identity(info.st_dev, info.st_ino));
  if (extra != Extra().end()) attributes |= extra->second;
  return attributes;
}

void SetHiddenAndSystem(const struct stat& info, unsigned attributes) {
  unsigned kept = attributes & (files::kHidden | files::kSystem);
  if (kept)
    Extra()[Identity(info.st_dev, info.st_ino)] = kept;
  else
    ForgetAttributes(info);
}

void ForgetAttributes(const struct stat& info) {
  Extra().erase(Identity(info.st_dev, info.st_ino));
}

void ResetAttributes() {
  Extra().clear();
}

bool MatchesPattern(const std::string& pattern, const char* name) {
  if (MatchesWildcards(pattern.c_str(), name)) return true;
  size_t length = pattern.size();
  return length >= 2 && pattern.compare(length - 2, 2, ".*") == 0 && !strchr(name, '.') &&
         MatchesWildcards(pattern.substr(0, length - 2).c_str(), name);
}

}  // namespace internal
}  // namespace host
