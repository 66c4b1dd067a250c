#include <string.h>

#include "journal/registry_records.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "registry/sections.h"
#include "regpath/reg_path.h"
#include "script/expansion.h"
#include "script/section_runner.h"

namespace {

constexpr const char* kKeyEntry = "key";
constexpr const char* kRootEntry = "root";
constexpr const char* kDefaultEntry = "default";
constexpr const char* kDeletePrefix = "delete";
constexpr size_t kDeletePrefixLength = 6;

}  // namespace

// The section's entries are expanded here, by this section's own rules: the command table's
// expansion covers only the section's name.
int ApplyRegistrySection(const char* scriptFile, const char* section) {
  char keyEntry[kRegistrySectionKeySize];
  profile::GetString(section, kKeyEntry, keyEntry, sizeof keyEntry, scriptFile);
  TString path(keyEntry);
  if (ExpandVars(path) != 0) return 1;
  if (!journal::RecordKeyCreation(path.c_str())) return 1;
  reg::OwnedKey key;
  if (CreateRegKey(path.c_str(), key.Out()) != 0) return 1;
  RegistryTarget target{key.Get(), path.c_str()};
  return ForEachEntry(scriptFile, section, target, ApplyRegistryEntry);
}

int ApplyRegistryEntry(const char* key, const char* value, RegistryTarget& target) {
  TString name(key);
  if (ExpandVars(name) != 0) return 1;
  TString text(value);
  if (ExpandVars(text) != 0) return 1;

  // Tested first, so "deleteKey" deletes rather than being skipped as the fixed "key".
  if (StartsWithNoCase(key, kDeletePrefix, kDeletePrefixLength))
    return reg::DeleteValue(target.key, text.c_str()) == reg::kSuccess ? 0 : 1;
  // The fixed keys are matched exactly: "Key" or "DEFAULT" are ordinary value names.
  if (strcmp(key, kRootEntry) == 0 || strcmp(key, kKeyEntry) == 0) return 0;
  const char* valueName = strcmp(key, kDefaultEntry) == 0 ? nullptr : name.c_str();
  // A value the journal could not record is not written, and the section stops there.
  if (!journal::RecordValueWrite(target.key, target.path, valueName, text.c_str())) return 1;
  // A refused write loses that one value; the rest of the section still applies.
  WriteRegValue(target.key, valueName, text.c_str());
  return 0;
}
