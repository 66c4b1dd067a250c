#include "journal/registry_records.h"

#include <string.h>

#include "journal/journal.h"
#include "journal/profile_entries.h"
#include "journal/record_format.h"
#include "journal/registry_values.h"
#include "notation/reg_path.h"
#include "platform/file_system.h"
#include "platform/tstring.h"

namespace journal {
namespace {

bool AppendKeyRecord(const TString& path) {
  const char* fields[] = {path.c_str()};
  return Append("key", fields, 1);
}

// Whether the subkey is missing below `root`. A key that exists but cannot be opened (access
// denied) is no key the install creates.
bool IsMissing(reg::Key root, const TString& subkey) {
  reg::Key key;
  long result = reg::OpenKey(root, subkey.c_str(), &key);
  if (result == reg::kSuccess) reg::CloseKey(key);
  return result == reg::kFileNotFound;
}

}  // namespace

bool RecordKeyCreation(const char* path) {
  if (!Active()) return true;
  reg::Key root;
  const char* subkey;
  // A path without a root fails to create anything; a root alone is never created.
  if (ParseRegRoot(path, &root, &subkey) != 0 || !*subkey) return true;
  bool missing = false;
  for (const char* end = subkey;; ++end) {
    // Each name of the path ends at a backslash or at the end; empty names are no keys.
    if ((*end == '\\' || *end == '\0') && end > subkey && end[-1] != '\\') {
      // Below a missing key every key is missing too.
      if (!missing) missing = IsMissing(root, TString(subkey, static_cast<size_t>(end - subkey)));
      if (missing && !AppendKeyRecord(TString(path, static_cast<size_t>(end - path)))) return false;
    }
    if (!*end) break;
  }
  return true;
}

bool RecordValueWrite(reg::Key key, const char* keyPath, const char* name, const char* text) {
  if (!Active()) return true;
  if (!name) name = "";
  RegValueData value = EncodeRegValue(text);
  char type[11];
  FormatDecimal(value.type, type);
  TString data = HexBytes(value.bytes(), value.size);
  TString old = ReadOldValue(key, name);
  const char* fields[] = {keyPath, name, type, data.c_str(), old.c_str()};
  return Append("value", fields, 5);
}

bool RecordProfileWrite(const char* file, const char* section, const char* entry,
                        const char* text) {
  if (!Active()) return true;
  if (!file) file = "";
  TString old("-");
  char flags[3] = {};
  if (files::ReadAttributes(ProfileFilePath(file).c_str()) == files::kNoAttributes) {
    strcpy(flags, "SF");
  } else {
    TString value;
    if (ReadProfileEntry(file, section, entry, &value)) {
      old = "=";
      old.append(value);
    }
    if (!SectionHasEntries(file, section)) flags[0] = 'S';
  }
  const char* fields[] = {file, section, entry, text, old.c_str(), flags};
  return Append("ini", fields, 6);
}

int SetRegValueJournaled(const char* valuePath, const char* text) {
  if (!Active()) return SetRegValue(valuePath, text);
  TString keyPath;
  const char* name;
  if (!SplitValuePath(valuePath, &keyPath, &name)) return 1;
  reg::OwnedKey key;
  if (OpenRegKey(keyPath.c_str(), key.Out()) != 0) return 1;
  if (!RecordValueWrite(key.Get(), keyPath.c_str(), name, text)) return 1;
  return WriteRegValue(key.Get(), name, text);
}

}  // namespace journal
