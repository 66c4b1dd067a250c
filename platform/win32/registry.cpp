// Registry service on advapi32. reg::Key carries the HKEY value; the root keys keep the 32-bit
// values of their predefined handles, which 64-bit Windows sign-extends.
#include "platform/registry.h"

#include <windows.h>

namespace reg {
namespace {

constexpr uintptr_t kFirstRoot = 0x80000000u;
constexpr uintptr_t kLastRoot = 0x800000FFu;

HKEY ToHkey(Key key) {
  uintptr_t value = static_cast<uintptr_t>(key);
  if (value >= kFirstRoot && value <= kLastRoot) {
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(value)));
  }
  return reinterpret_cast<HKEY>(value);
}

// A root handed back for an empty subkey comes back sign-extended on 64-bit Windows.
Key FromHkey(HKEY handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  uintptr_t low = value & 0xFFFFFFFFu;
  if (low >= kFirstRoot && low <= kLastRoot && handle == ToHkey(static_cast<Key>(low)))
    return static_cast<Key>(low);
  return static_cast<Key>(value);
}

}  // namespace

long OpenKey(Key key, const char* subkey, Key* out) {
  HKEY handle = nullptr;
  long result = RegOpenKeyExA(ToHkey(key), subkey, 0, KEY_ALL_ACCESS, &handle);
  *out = result == ERROR_SUCCESS ? FromHkey(handle) : Key::kNone;
  return result;
}

long CreateKey(Key key, const char* subkey, Key* out) {
  HKEY handle = nullptr;
  long result = RegCreateKeyExA(ToHkey(key), subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &handle, nullptr);
  *out = result == ERROR_SUCCESS ? FromHkey(handle) : Key::kNone;
  return result;
}

long CloseKey(Key key) {
  return RegCloseKey(ToHkey(key));
}

long SetValue(Key key, const char* name, uint32_t type, const void* data, uint32_t size) {
  return RegSetValueExA(ToHkey(key), name, 0, type, static_cast<const BYTE*>(data), size);
}

long QueryValue(Key key, const char* name, uint32_t* type, void* data, uint32_t* size) {
  DWORD valueType = 0;
  DWORD length = *size;
  long result =
      RegQueryValueExA(ToHkey(key), name, nullptr, &valueType, static_cast<BYTE*>(data), &length);
  if (type) *type = valueType;
  *size = length;
  return result;
}

long DeleteValue(Key key, const char* name) {
  return RegDeleteValueA(ToHkey(key), name);
}

long DeleteKey(Key key, const char* subkey) {
  return RegDeleteKeyA(ToHkey(key), subkey);
}

// Callers that ignore the result read the name anyway: a failed call leaves it empty.
long EnumKey(Key key, uint32_t index, char* name, uint32_t nameSize) {
  DWORD length = nameSize;
  long result =
      RegEnumKeyExA(ToHkey(key), index, name, &length, nullptr, nullptr, nullptr, nullptr);
  if (result != ERROR_SUCCESS && nameSize > 0) name[0] = '\0';
  return result;
}

long EnumValue(Key key, uint32_t index, char* name, uint32_t nameSize) {
  DWORD length = nameSize;
  long result =
      RegEnumValueA(ToHkey(key), index, name, &length, nullptr, nullptr, nullptr, nullptr);
  if (result != ERROR_SUCCESS && nameSize > 0) name[0] = '\0';
  return result;
}

}  // namespace reg
