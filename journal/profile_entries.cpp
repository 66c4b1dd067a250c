#include "journal/profile_entries.h"

#include <string.h>

#include "platform/ascii.h"
#include "platform/facts.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/tstring.h"

namespace journal {
namespace {

// A section's key list and an entry's text are read whole into this much; static, so that the
// installer's frames stay small (one run, one thread).
constexpr size_t kProfileTextSize = 32768;
char g_profileText[kProfileTextSize];
char g_profilePath[sys::kMaxPath * 2];

bool IsSystem(const char* file) {
  return !file || !*file;
}

void Read(const char* file, const char* section, const char* entry) {
  if (IsSystem(file)) {
    profile::GetSystemString(section, entry, g_profileText, kProfileTextSize);
  } else {
    profile::GetString(section, entry, g_profileText, kProfileTextSize, file);
  }
}

// Without the blanks around it: where it starts, and its length.
const char* Trim(const char* text, size_t* length) {
  while (IsSpaceOrTab(*text)) ++text;
  size_t size = strlen(text);
  while (size > 0 && IsSpaceOrTab(text[size - 1])) --size;
  *length = size;
  return text;
}

}  // namespace

const char* ProfileFilePath(const char* file) {
  if (IsSystem(file)) file = "WIN.INI";
  if (strpbrk(file, "\\/:")) return file;
  sys::GetWindowsDir(g_profilePath, sys::kMaxPath);
  size_t length = strlen(g_profilePath);
  if (length == 0 || g_profilePath[length - 1] != '\\') g_profilePath[length++] = '\\';
  CopyTruncated(g_profilePath + length, sizeof g_profilePath - length, file);
  return g_profilePath;
}

const char* ReadProfileEntry(const char* file, const char* section, const char* entry) {
  // The key list holds the name without the blanks around it. A list cut to fit the buffer
  // may have lost it: then the entry's presence is unsure.
  Read(file, section, nullptr);
  size_t wantedLength;
  const char* wanted = Trim(entry, &wantedLength);
  bool listed = false;
  size_t used = 0;
  while (!listed && used < kProfileTextSize - 1 && g_profileText[used] != '\0') {
    const char* name = g_profileText + used;
    listed = StartsWithNoCase(name, wanted, wantedLength) && name[wantedLength] == '\0';
    used += strlen(name) + 1;
  }
  bool certain = listed || used + 2 < kProfileTextSize;
  Read(file, section, entry);
  // Unsure, an entry that reads empty counts as present: writing an empty text back harms less
  // than deleting an entry that was there.
  return listed || !certain || g_profileText[0] ? g_profileText : nullptr;
}

bool SectionHasEntries(const char* file, const char* section) {
  Read(file, section, nullptr);
  return g_profileText[0] != '\0';
}

bool WriteProfileEntry(const char* file, const char* section, const char* entry,
                       const char* value) {
  return IsSystem(file) ? profile::WriteSystemString(section, entry, value)
                        : profile::WriteString(section, entry, value, file);
}

const char* AsProfileReadsIt(const char* written, size_t* length) {
  const char* text = Trim(written, length);
  if (*length >= 2 && (text[0] == '"' || text[0] == '\'') && text[*length - 1] == text[0]) {
    *length -= 2;
    return text + 1;
  }
  return text;
}

}  // namespace journal
