#include "journal/profile_entries.h"

#include <string.h>

#include "platform/facts.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace journal {
namespace {

constexpr const char* kSystemProfile = "WIN.INI";
// A section's key list and an entry's text are read whole into this much; static, so that the
// installer's frames stay small (one run, one thread).
constexpr size_t kProfileTextSize = 32768;
char g_profileText[kProfileTextSize];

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

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The name as a key list holds it: without the blanks around it.
TString Trimmed(const char* text) {
  while (IsBlank(*text)) ++text;
  size_t length = strlen(text);
  while (length > 0 && IsBlank(text[length - 1])) --length;
  return TString(text, length);
}

// Looks for `entry` in the key list just read. A list cut to fit the buffer may have lost it:
// then `certain` is false.
bool ListHolds(const char* entry, bool* certain) {
  TString wanted = Trimmed(entry);
  size_t used = 0;
  while (used < kProfileTextSize - 1 && g_profileText[used] != '\0') {
    const char* name = g_profileText + used;
    if (EqualsNoCase(name, wanted.c_str())) {
      *certain = true;
      return true;
    }
    used += strlen(name) + 1;
  }
  // A list that reached the end of the buffer may have been cut there.
  *certain = used + 2 < kProfileTextSize;
  return false;
}

}  // namespace

TString ProfileFilePath(const char* file) {
  if (IsSystem(file)) file = kSystemProfile;
  if (strpbrk(file, "\\/:")) return TString(file);
  char directory[sys::kMaxPath];
  sys::GetWindowsDir(directory, sizeof directory);
  TString path(directory);
  if (path.empty() || path[path.size() - 1] != '\\') path.append('\\');
  path.append(file);
  return path;
}

bool ReadProfileEntry(const char* file, const char* section, const char* entry, TString* value) {
  Read(file, section, nullptr);
  bool certain = true;
  bool listed = ListHolds(entry, &certain);
  Read(file, section, entry);
  *value = g_profileText;
  // Unsure, an entry that reads empty counts as present: writing an empty text back harms less
  // than deleting an entry that was there.
  return listed || !certain || !value->empty();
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

TString AsProfileReadsIt(const char* written) {
  TString text = Trimmed(written);
  size_t length = text.size();
  if (length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0])
    return text.substr(1, length - 2);
  return text;
}

TString ProfileTextFor(const char* text) {
  if (AsProfileReadsIt(text) == text) return TString(text);
  TString quoted("\"");
  quoted.append(text);
  quoted.append('"');
  return quoted;
}

}  // namespace journal
