// Profile service on the Windows profile functions; sizes and the empty default pass through.
#include "platform/profile.h"

#include <windows.h>

namespace profile {

void GetString(const char* section, const char* key, char* buffer, size_t size, const char* file) {
  GetPrivateProfileStringA(section, key, "", buffer, static_cast<DWORD>(size), file);
}

bool WriteString(const char* section, const char* key, const char* value, const char* file) {
  return WritePrivateProfileStringA(section, key, value, file) != 0;
}

void GetSystemString(const char* section, const char* key, char* buffer, size_t size) {
  GetProfileStringA(section, key, "", buffer, static_cast<DWORD>(size));
}

bool WriteSystemString(const char* section, const char* key, const char* value) {
  return WriteProfileStringA(section, key, value) != 0;
}

}  // namespace profile
