// Facts about the process, its module and the Windows installation.
#include <windows.h>

#include "platform/environment.h"
#include "platform/facts.h"
#include "platform/tstring.h"

namespace sys {
namespace {

// GetVersionExA is called with the record size of the original OSVERSIONINFOA.
constexpr DWORD kVersionRecordSize = 148;
static_assert(sizeof(OSVERSIONINFOA) == kVersionRecordSize, "OSVERSIONINFOA layout");
// AdjustTokenPrivileges is given a record of one privilege.
constexpr DWORD kPrivilegeRecordSize = 16;
static_assert(sizeof(TOKEN_PRIVILEGES) == kPrivilegeRecordSize, "TOKEN_PRIVILEGES layout");

// The directory calls report the needed size instead of cutting: read into a full-size buffer
// and hand the caller at most what fits.
void CopyDirectory(UINT length, const char* source, char* buffer, size_t size) {
  if (size == 0) return;
  if (length == 0 || length >= kMaxPath) {
    buffer[0] = '\0';
    return;
  }
  CopyTruncated(buffer, size, source);
}

}  // namespace

bool GetTempDir(char* buffer, size_t size) {
  char path[kMaxPath];
  DWORD length = GetTempPathA(kMaxPath, path);
  if (length == 0 || length >= kMaxPath || length >= size) return false;
  CopyTruncated(buffer, size, path);
  return true;
}

bool GetModulePath(char* buffer, size_t size) {
  char path[kMaxPath];
  DWORD length = GetModuleFileNameA(nullptr, path, kMaxPath);
  // A cut path would name another directory: treat it as unreadable.
  if (length == 0 || length >= kMaxPath || length >= size) {
    if (size > 0) buffer[0] = '\0';
    return false;
  }
  CopyTruncated(buffer, size, path);
  return true;
}

void GetWindowsDir(char* buffer, size_t size) {
  char path[kMaxPath];
  CopyDirectory(GetWindowsDirectoryA(path, kMaxPath), path, buffer, size);
}

void GetSystemDir(char* buffer, size_t size) {
  char path[kMaxPath];
  CopyDirectory(GetSystemDirectoryA(path, kMaxPath), path, buffer, size);
}

uint32_t GetVersionWord() {
  return GetVersion();
}

uint32_t GetPlatformId() {
  OSVERSIONINFOA info;
  ZeroMemory(&info, sizeof(info));
  info.dwOSVersionInfoSize = kVersionRecordSize;
  if (!GetVersionExA(&info)) return 0;
  return info.dwPlatformId;
}

void EnableShutdownPrivilege() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return;
  }
  TOKEN_PRIVILEGES privileges;
  if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, kPrivilegeRecordSize, nullptr, nullptr);
  }
  CloseHandle(token);
}

int LoadStringResource(unsigned id, char* buffer, int size) {
  return LoadStringA(GetModuleHandleA(nullptr), id, buffer, size);
}

bool GetEnvironment(const char* name, char* buffer, size_t size) {
  SetLastError(ERROR_SUCCESS);
  DWORD length = GetEnvironmentVariableA(name, buffer, static_cast<DWORD>(size));
  bool found = length < size && (length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND);
  if (!found && size > 0) buffer[0] = '\0';
  return found;
}

}  // namespace sys
