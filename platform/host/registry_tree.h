// The host registry: a tree of keys under the four roots, each key holding named typed values.
// Shared by the registry service and the REGEDIT4 reader and writer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace host {

// Windows' limits: a key name of at most 256 characters, a value name of at most 16,383, and at
// most 512 levels of keys counted from the top of the registry (HKEY_LOCAL_MACHINE is
// \REGISTRY\MACHINE, two levels; HKEY_CURRENT_USER \REGISTRY\USER\<user>, three).
constexpr size_t kMaxKeyName = 256;
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxKeyLevels = 512;

struct RegistryValue {
  std::string name;  // empty: the key's unnamed value
  uint32_t type;
  std::vector<uint8_t> data;
};

struct RegistryKey : std::enable_shared_from_this<RegistryKey> {
  std::string name;  // as created; compared without regard to ASCII case
  RegistryKey* parent = nullptr;
  size_t levels = 0;     // its depth counted from the top of the registry
  bool deleted = false;  // set when removed while a handle still refers to it
  // Kept in the order Windows enumerates them: by name, compared in upper case.
  std::vector<std::shared_ptr<RegistryKey>> subkeys;
  std::vector<RegistryValue> values;  // in creation order

  // Found by binary search of the sorted subkeys: the cost does not depend on the key's depth.
  RegistryKey* FindSubkey(const char* subkeyName, size_t length) const;
  RegistryKey* FindSubkey(const std::string& subkeyName) const {
    return FindSubkey(subkeyName.data(), subkeyName.size());
  }
  // The subkey of that name, created when missing (no limit is checked here).
  RegistryKey* AddSubkey(const std::string& subkeyName);
  void RemoveSubkey(RegistryKey* subkey);
  RegistryValue* FindValue(const std::string& valueName);
  void SetValue(const std::string& valueName, uint32_t type, const uint8_t* data, size_t size);
  bool DeleteValue(const std::string& valueName);
  // "HKEY_LOCAL_MACHINE\Software\Example".
  std::string FullPath() const;
};

struct RegistryRoot {
  reg::Key handle;
  const char* name;
  size_t levels;  // where Windows keeps it: HKEY_CLASSES_ROOT is \REGISTRY\MACHINE\SOFTWARE\Classes
};
constexpr RegistryRoot kRegistryRoots[] = {
    {reg::kClassesRoot, "HKEY_CLASSES_ROOT", 4},
    {reg::kCurrentUser, "HKEY_CURRENT_USER", 3},
    {reg::kLocalMachine, "HKEY_LOCAL_MACHINE", 2},
    {reg::kUsers, "HKEY_USERS", 2},
};

// The root key behind a predefined handle, or null.
const std::shared_ptr<RegistryKey>* RegistryRootKey(reg::Key handle);
// The root key of a full root name (ASCII case ignored), or null.
RegistryKey* RegistryRootByName(const std::string& name);
// Fresh, empty roots.
void ClearRegistryTree();

}  // namespace host
