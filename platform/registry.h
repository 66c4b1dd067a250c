// Registry service: the advapi32 key and value functions the engine relies on, with their
// Windows result codes. Every open uses full access (KEY_ALL_ACCESS); creation is
// non-volatile. Closing a root key is harmless.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/owned.h"

namespace reg {

// An open key (an HKEY on Windows): a type of its own, so that a number, a count or another
// handle cannot be passed for one. kNone is no key.
enum class Key : uintptr_t { kNone = 0 };

// The predefined root keys, with the values Windows gives their handles.
constexpr Key kClassesRoot = static_cast<Key>(0x80000000u);
constexpr Key kCurrentUser = static_cast<Key>(0x80000001u);
constexpr Key kLocalMachine = static_cast<Key>(0x80000002u);
constexpr Key kUsers = static_cast<Key>(0x80000003u);

// Value types.
constexpr uint32_t kTypeNone = 0;
constexpr uint32_t kTypeSz = 1;
constexpr uint32_t kTypeExpandSz = 2;
constexpr uint32_t kTypeBinary = 3;
constexpr uint32_t kTypeDword = 4;
constexpr uint32_t kTypeMultiSz = 7;

// Result codes (Windows error numbers).
constexpr long kSuccess = 0;
constexpr long kFileNotFound = 2;
constexpr long kAccessDenied = 5;
constexpr long kInvalidParameter = 87;
constexpr long kMoreData = 234;
constexpr long kNoMoreItems = 259;

// RegOpenKeyExA(key, subkey, 0, KEY_ALL_ACCESS, out).
long OpenKey(Key key, const char* subkey, Key* out);
// RegCreateKeyExA(key, subkey, 0, null class, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, ...).
long CreateKey(Key key, const char* subkey, Key* out);
long CloseKey(Key key);
// RegSetValueExA; a null or empty name is the key's unnamed value.
long SetValue(Key key, const char* name, uint32_t type, const void* data, uint32_t size);
// RegQueryValueExA; `size` is in/out. kMoreData when the data does not fit.
long QueryValue(Key key, const char* name, uint32_t* type, void* data, uint32_t* size);
long DeleteValue(Key key, const char* name);
// RegDeleteKeyA: deletes a key without subkeys (with its values).
long DeleteKey(Key key, const char* subkey);
// RegEnumKeyExA / RegEnumValueA with a name buffer of `nameSize` characters.
long EnumKey(Key key, uint32_t index, char* name, uint32_t nameSize);
long EnumValue(Key key, uint32_t index, char* name, uint32_t nameSize);

// An open key, closed when its owner goes out of scope.
struct KeyCloser {
  static constexpr Key kNull = Key::kNone;
  static void Close(Key key) { CloseKey(key); }
};
using OwnedKey = TOwned<Key, KeyCloser>;

}  // namespace reg
