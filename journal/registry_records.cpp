#include "journal/registry_records.h"

#include <string.h>

#include "journal/journal.h"
#include "journal/profile_entries.h"
#include "journal/registry_values.h"
#include "platform/file_system.h"
#include "platform/tstring.h"
#include "regpath/reg_path.h"

namespace journal {
namespace {

// The new and the old content of a value (or the old text of a profile entry); static, so that the
// installer's frames stay small.
char g_newValue[kValueTextSize];
char g_oldValue[kValueTextSize];

}  // namespace

bool RecordKeyCreation(const char* path) {
  if (!Active()) return true;
  reg::Key root;
  const char* subkey;
  // A path without a root fails to create anything; a root alone is never created.
  if (ParseRegRoot(path, &root, &subkey) != 0 || !*subkey) return true;
  // Each name of the path ends at a backslash or at the end; the copy is cut there in turn.
  TString copy(path);
  char* text = copy.data();
  size_t start = static_cast<size_t>(subkey - path);
  bool missing = false;
  for (size_t end = start;; ++end) {
    char c = text[end];
    // Empty names are no keys.
    if ((c == '\\' || c == '\0') && end > start && text[end - 1] != '\\') {
      text[end] = '\0';
      // Below a missing key every key is missing too. A key that exists but cannot be opened
      // (access denied) is no key the install creates.
      if (!missing) {
        reg::Key key;
        long result = reg::OpenKey(root, text + start, &key);
        if (result == reg::kSuccess) reg::CloseKey(key);
        missing = result == reg::kFileNotFound;
      }
      const char* fields[] = {text};
      if (missing && !Append("key", fields, 1)) return false;
      text[end] = c;
    }
    if (!c) return true;
  }
}

bool RecordValueWrite(reg::Key key, const char* keyPath, const char* name, const char* text) {
  if (!Active()) return true;
  if (!name) name = "";
  RegValueData value = EncodeRegValue(text);
  char* data = FormatValue(g_newValue, value.type, value.bytes(), value.size, '\0');
  const char* old = g_oldValue;
  ValueRead read = ReadValue(key, name, g_oldValue, ':');
  if (read != ValueRead::kRead) old = read == ValueRead::kMissing ? "-" : "?";
  const char* fields[] = {keyPath, name, g_newValue, data, old};
  return Append("value", fields, 5);
}

bool RecordProfileWrite(const char* file, const char* section, const char* entry,
                        const char* text) {
  if (!Active()) return true;
  if (!file) file = "";
  const char* old = "-";
  const char* flags = "SF";
  if (files::ReadAttributes(ProfileFilePath(file)) != files::kNoAttributes) {
    flags = SectionHasEntries(file, section) ? "" : "S";
    const char* value = ReadProfileEntry(file, section, entry);
    if (value) {
      g_oldValue[0] = '=';
      CopyTruncated(g_oldValue + 1, sizeof g_oldValue - 1, value);
      old = g_oldValue;
    }
  }
  const char* fields[] = {file, section, entry, text, old, flags};
  return Append("ini", fields, 6);
}

}  // namespace journal
