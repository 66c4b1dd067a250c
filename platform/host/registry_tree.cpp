#include "platform/host/registry_tree.h"

#include <string.h>

#include <algorithm>

#include "platform/tstring.h"

namespace host {
namespace {

constexpr size_t kRootCount = sizeof kRegistryRoots / sizeof kRegistryRoots[0];

std::shared_ptr<RegistryKey>* Roots() {
  static std::shared_ptr<RegistryKey> roots[kRootCount];
  for (size_t i = 0; i < kRootCount; ++i) {
    if (roots[i]) continue;
    roots[i] = std::make_shared<RegistryKey>();
    roots[i]->name = kRegistryRoots[i].name;
    roots[i]->levels = kRegistryRoots[i].levels;
  }
  return roots;
}

// Windows orders key names by their upper-case form.
int CompareNames(const char* a, size_t aLength, const char* b, size_t bLength) {
  size_t common = std::min(aLength, bLength);
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(AsciiUpper(a[i]));
    unsigned char y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareNames(a.data(), a.size(), b.data(), b.size()) == 0;
}

// The first subkey not ordered before the name.
std::vector<std::shared_ptr<RegistryKey>>::const_iterator LowerBound(
    const std::vector<std::shared_ptr<RegistryKey>>& subkeys, const char* name, size_t length) {
  return std::lower_bound(subkeys.begin(), subkeys.end(), name,
                          [length](const std::shared_ptr<RegistryKey>& key, const char* text) {
                            return CompareNames(key->name.data(), key->name.size(), text, length) <
                                   0;
                          });
}

}  // namespace

RegistryKey* RegistryKey::FindSubkey(const char* subkeyName, size_t length) const {
  auto at = LowerBound(subkeys, subkeyName, length);
  if (at == subkeys.end()) return nullptr;
  const std::string& found = (*at)->name;
  return CompareNames(found.data(), found.size(), subkeyName, length) == 0 ? at->get() : nullptr;
}

RegistryKey* RegistryKey::AddSubkey(const std::string& subkeyName) {
  auto at = LowerBound(subkeys, subkeyName.data(), subkeyName.size());
  if (at != subkeys.end() && SameName((*at)->name, subkeyName)) return at->get();
  auto key = std::make_shared<RegistryKey>();
  key->name = subkeyName;
  key->parent = this;
  key->levels = levels + 1;
  return subkeys.insert(subkeys.begin() + (at - subkeys.begin()), std::move(key))->get();
}

void RegistryKey::RemoveSubkey(RegistryKey* subkey) {
  for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
    if (it->get() != subkey) continue;
    subkey->deleted = true;
    subkey->parent = nullptr;
    subkeys.erase(it);
    return;
  }
}

RegistryValue* RegistryKey::FindValue(const std::string& valueName) {
  for (RegistryValue& value : values) {
    if (SameName(value.name, valueName)) return &value;
  }
  return nullptr;
}

void RegistryKey::SetValue(const std::string& valueName, uint32_t type, const uint8_t* data,
                           size_t size) {
  RegistryValue* value = FindValue(valueName);
  if (!value) {
    values.push_back(RegistryValue{valueName, type, {}});
    value = &values.back();
  }
  value->type = type;
  value->data.assign(data, data + size);
}

bool RegistryKey::DeleteValue(const std::string& valueName) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (!SameName(it->name, valueName)) continue;
    values.erase(it);
    return true;
  }
  return false;
}

std::string RegistryKey::FullPath() const {
  std::vector<const RegistryKey*> chain;
  for (const RegistryKey* key = this; key; key = key->parent) chain.push_back(key);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '\\';
    path += (*it)->name;
  }
  return path;
}

const std::shared_ptr<RegistryKey>* RegistryRootKey(reg::Key handle) {
  for (size_t i = 0; i < kRootCount; ++i) {
    if (kRegistryRoots[i].handle == handle) return &Roots()[i];
  }
  return nullptr;
}

RegistryKey* RegistryRootByName(const std::string& name) {
  for (size_t i = 0; i < kRootCount; ++i) {
    if (EqualsNoCase(kRegistryRoots[i].name, name.c_str())) return Roots()[i].get();
  }
  return nullptr;
}

void ClearRegistryTree() {
  std::shared_ptr<RegistryKey>* roots = Roots();
  for (size_t i = 0; i < kRootCount; ++i) {
    roots[i]->deleted = true;
    roots[i].reset();
  }
}

}  // namespace host
