// Profile service on the Windows profile functions; sizes and the empty default pass through.
#include "platform/profile.h"

#include <string.h>
#include <windows.h>

namespace profile {

void GetString(const char* section, const char* key, char* buffer, size_t size, const char* file) {
  DWORD count = GetPrivateProfileStringA(section, key, "", buffer, static_cast<DWORD>(size), file);
  if (key || size < 2) return;
  // Wine closes a cut key list, and the list of an empty section name, with a single NUL; put
  // the second one after the last name, where Windows puts it.
  if (count > size - 2) count = static_cast<DWORD>(size - 2);
  buffer[count] = '\0';
  buffer[count + 1] = '\0';
}

bool WriteString(const char* section, const char* key, const char* value, const char* file) {
  // Windows refuses a file path that does not fit MAX_PATH; Wine reports success and writes
  // nothing, which a script would take for a written entry.
  if (strlen(file) >= MAX_PATH) return false;
  return WritePrivateProfileStringA(section, key, value, file) != 0;
}

void GetSystemString(const char* section, const char* key, char* buffer, size_t size) {
  GetProfileStringA(section, key, "", buffer, static_cast<DWORD>(size));
}

bool WriteSystemString(const char* section, const char* key, const char* value) {
  return WriteProfileStringA(section, key, value) != 0;
}

}  // namespace profile
