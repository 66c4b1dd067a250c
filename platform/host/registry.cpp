// Registry service on the in-memory host registry.
//
// Opened keys get handle numbers of their own that are never reused, so a stale handle fails
// instead of reaching another key. A handle keeps its key alive: a key deleted while open
// stays readable by nobody (every call on it fails) and is freed when the handle closes.
//
// A call walks the names of its path from the key it is given, one binary search each: its
// cost grows with the names it is given, not with the depth of the key it starts from. Full
// paths are built only for the refusals tests ask for.
#include "platform/registry.h"

#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/host/registry_tree.h"
#include "platform/tstring.h"

namespace host {
namespace {

// Windows' codes for the failures the engine's calls cannot otherwise produce.
constexpr long kInvalidHandle = 6;  // ERROR_INVALID_HANDLE
constexpr long kBadPathname = 161;  // ERROR_BAD_PATHNAME
constexpr long kKeyDeleted = 1018;  // ERROR_KEY_DELETED
constexpr uintptr_t kFirstHandle = 0x1000;
constexpr uintptr_t kHandleStep = 4;

struct HandleTable {
  std::map<reg::Key, std::shared_ptr<RegistryKey>> open;
  uintptr_t next = kFirstHandle;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// Lower-cased full paths of denied keys, without trailing backslashes.
std::vector<std::string>& DeniedKeys() {
  static std::vector<std::string> denied;
  return denied;
}

// Likewise for read-only keys: they open, but their values cannot be set or deleted.
std::vector<std::string>& ReadOnlyKeys() {
  static std::vector<std::string> readOnly;
  return readOnly;
}

std::string Lower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

// True when the key is one of `keys` or lies below one of them.
bool IsWithin(const std::vector<std::string>& keys, const std::string& fullPath) {
  std::string path = Lower(fullPath);
  for (const std::string& key : keys) {
    if (path.compare(0, key.size(), key) == 0 &&
        (path.size() == key.size() || path[key.size()] == '\\')) {
      return true;
    }
  }
  return false;
}

bool IsDenied(const std::string& fullPath) {
  return IsWithin(DeniedKeys(), fullPath);
}

bool IsReadOnly(const std::string& fullPath) {
  return IsWithin(ReadOnlyKeys(), fullPath);
}

// Adds or removes a key path in one of the lists above.
void MarkKey(std::vector<std::string>& keys, const char* path, bool mark) {
  std::string normalized = Lower(path ? path : "");
  while (!normalized.empty() && normalized.back() == '\\') normalized.pop_back();
  for (auto it = keys.begin(); it != keys.end();) it = *it == normalized ? keys.erase(it) : it + 1;
  if (mark) keys.push_back(normalized);
}

long Resolve(reg::Key key, std::shared_ptr<RegistryKey>* node) {
  if (const std::shared_ptr<RegistryKey>* root = RegistryRootKey(key)) {
    *node = *root;
    return reg::kSuccess;
  }
  auto found = Handles().open.find(key);
  if (found == Handles().open.end()) return kInvalidHandle;
  if (found->second->deleted) return kKeyDeleted;
  *node = found->second;
  return reg::kSuccess;
}

// Splits a subkey path at its backslashes, as Windows reads it: a null or empty path names the
// key itself, empty names after the first are skipped ("a\\b" is "a\b"), a path that begins
// with a backslash is refused, and so is a name longer than Windows allows.
long SplitSubkey(const char* subkey, std::vector<std::string>* names) {
  names->clear();
  if (!subkey || !*subkey) return reg::kSuccess;
  if (*subkey == '\\') return kBadPathname;
  for (const char* p = subkey; *p;) {
    const char* end = strchr(p, '\\');
    if (!end) end = p + strlen(p);
    if (static_cast<size_t>(end - p) > kMaxKeyName) return reg::kInvalidParameter;
    if (end != p) names->emplace_back(p, end);
    p = *end ? end + 1 : end;
  }
  return reg::kSuccess;
}

std::string JoinPath(const RegistryKey& base, const std::vector<std::string>& names) {
  std::string path = base.FullPath();
  for (const std::string& name : names) path += "\\" + name;
  return path;
}

bool IsDenied(const RegistryKey& base, const std::vector<std::string>& names) {
  return !DeniedKeys().empty() && IsDenied(JoinPath(base, names));
}

bool IsReadOnly(const RegistryKey& key) {
  return !ReadOnlyKeys().empty() && IsReadOnly(key.FullPath());
}

reg::Key NewHandle(RegistryKey* key) {
  HandleTable& table = Handles();
  reg::Key handle = static_cast<reg::Key>(table.next);
  table.next += kHandleStep;
  table.open.emplace(handle, key->shared_from_this());
  return handle;
}

// Opens (or with `create`, creates) the key `subkey` below `key`.
long OpenOrCreate(reg::Key key, const char* subkey, reg::Key* out, bool create) {
  if (!out) return reg::kInvalidParameter;
  *out = reg::Key::kNone;
  std::shared_ptr<RegistryKey> base;
  long status = Resolve(key, &base);
  if (status != reg::kSuccess) return status;
  std::vector<std::string> names;
  status = SplitSubkey(subkey, &names);
  if (status != reg::kSuccess) return status;
  if (IsDenied(*base, names)) return reg::kAccessDenied;
  if (names.empty() && RegistryRootKey(key)) {
    *out = key;  // a root opened by itself is the root handle again
    return reg::kSuccess;
  }
  RegistryKey* node = base.get();
  for (size_t i = 0; i < names.size(); ++i) {
    RegistryKey* next = node->FindSubkey(names[i]);
    if (!next) {
      if (!create) return reg::kFileNotFound;
      // Nothing is created when the whole path would not fit below the deepest level.
      if (node->levels + (names.size() - i) > kMaxKeyLevels) return reg::kInvalidParameter;
      next = node->AddSubkey(names[i]);
    }
    node = next;
  }
  *out = NewHandle(node);
  return reg::kSuccess;
}

}  // namespace

void DenyRegistryKey(const char* path, bool deny) {
  MarkKey(DeniedKeys(), path, deny);
}

void SetRegistryKeyReadOnly(const char* path, bool readOnly) {
  MarkKey(ReadOnlyKeys(), path, readOnly);
}

namespace internal {

void ResetRegistry() {
  Handles().open.clear();
  DeniedKeys().clear();
  ReadOnlyKeys().clear();
  ClearRegistryTree();
}

}  // namespace internal
}  // namespace host

namespace reg {

long OpenKey(Key key, const char* subkey, Key* out) {
  return host::OpenOrCreate(key, subkey, out, false);
}

long CreateKey(Key key, const char* subkey, Key* out) {
  return host::OpenOrCreate(key, subkey, out, true);
}

long CloseKey(Key key) {
  if (host::RegistryRootKey(key)) return kSuccess;
  return host::Handles().open.erase(key) ? kSuccess : host::kInvalidHandle;
}

long SetValue(Key key, const char* name, uint32_t type, const void* data, uint32_t size) {
  std::shared_ptr<host::RegistryKey> node;
  long status = host::Resolve(key, &node);
  if (status != kSuccess) return status;
  if (!data && size) return kInvalidParameter;
  if (name && strlen(name) > host::kMaxValueName) return kInvalidParameter;
  if (host::IsReadOnly(*node)) return kAccessDenied;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // A text whose count leaves out the zero that follows it gets the zero counted in, as Windows
  // does: it looks at the byte after the counted ones.
  bool text = type == kTypeSz || type == kTypeExpandSz || type == kTypeMultiSz;
  if (text && size && bytes[size - 1] != 0 && bytes[size] == 0) ++size;
  node->SetValue(name ? name : "", type, bytes, data ? size : 0);
  return kSuccess;
}

long QueryValue(Key key, const char* name, uint32_t* type, void* data, uint32_t* size) {
  std::shared_ptr<host::RegistryKey> node;
  long status = host::Resolve(key, &node);
  if (status != kSuccess) return status;
  if (data && !size) return kInvalidParameter;
  const host::RegistryValue* value = node->FindValue(name ? name : "");
  if (!value) return kFileNotFound;
  if (type) *type = value->type;
  uint32_t needed = static_cast<uint32_t>(value->data.size());
  if (!size) return kSuccess;
  uint32_t room = *size;
  *size = needed;
  if (!data) return kSuccess;
  if (needed > room) return kMoreData;
  if (needed) memcpy(data, value->data.data(), needed);
  return kSuccess;
}

long DeleteValue(Key key, const char* name) {
  std::shared_ptr<host::RegistryKey> node;
  long status = host::Resolve(key, &node);
  if (status != kSuccess) return status;
  if (host::IsReadOnly(*node)) return kAccessDenied;
  return node->DeleteValue(name ? name : "") ? kSuccess : kFileNotFound;
}

// An empty subkey would name the key itself; the engine never deletes that way, and refusing
// it keeps a root from ever being deleted.
long DeleteKey(Key key, const char* subkey) {
  std::shared_ptr<host::RegistryKey> base;
  long status = host::Resolve(key, &base);
  if (status != kSuccess) return status;
  std::vector<std::string> names;
  status = host::SplitSubkey(subkey, &names);
  if (status != kSuccess) return status;
  if (names.empty()) return kInvalidParameter;
  if (host::IsDenied(*base, names)) return kAccessDenied;
  host::RegistryKey* node = base.get();
  for (const std::string& name : names) {
    node = node->FindSubkey(name);
    if (!node) return kFileNotFound;
  }
  if (!node->subkeys.empty()) return kAccessDenied;  // as Windows refuses it
  node->parent->RemoveSubkey(node);
  return kSuccess;
}

namespace {

// The name at `index` of one of the key's two lists (`nameAt` gives it, or null past the end).
// Callers that ignore the result read the name anyway: a failed call leaves it empty.
template <class NameAt>
long EnumName(Key key, uint32_t index, char* name, uint32_t nameSize, NameAt nameAt) {
  if (!name) return kInvalidParameter;
  if (nameSize) name[0] = '\0';
  std::shared_ptr<host::RegistryKey> node;
  long status = host::Resolve(key, &node);
  if (status != kSuccess) return status;
  const std::string* found = nameAt(*node, index);
  if (!found) return kNoMoreItems;
  if (found->size() + 1 > nameSize) return kMoreData;
  memcpy(name, found->c_str(), found->size() + 1);
  return kSuccess;
}

}  // namespace

long EnumKey(Key key, uint32_t index, char* name, uint32_t nameSize) {
  return EnumName(key, index, name, nameSize, [](const host::RegistryKey& node, uint32_t i) {
    return i < node.subkeys.size() ? &node.subkeys[i]->name : nullptr;
  });
}

long EnumValue(Key key, uint32_t index, char* name, uint32_t nameSize) {
  return EnumName(key, index, name, nameSize, [](const host::RegistryKey& node, uint32_t i) {
    return i < node.values.size() ? &node.values[i].name : nullptr;
  });
}

}  // namespace reg
