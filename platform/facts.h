// Facts about the process, its module and the system it runs on.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/paths.h"

namespace sys {

// GetModuleFileNameA(null module): the executable's full path. False when it cannot be read.
bool GetModulePath(char* buffer, size_t size);
// GetWindowsDirectoryA / GetSystemDirectoryA.
void GetWindowsDir(char* buffer, size_t size);
void GetSystemDir(char* buffer, size_t size);
// GetTempPathA: the user's temporary folder, ending in a backslash. False when it cannot be read
// or does not fit.
bool GetTempDir(char* buffer, size_t size);
// GetVersion: major version in the lowest byte, minor in the next, DOS/build word above.
uint32_t GetVersionWord();
// GetVersionExA (record size 148): the platform identifier (2 = NT).
uint32_t GetPlatformId();
constexpr uint32_t kPlatformNt = 2;
// Opens the process token and enables SeShutdownPrivilege; failures are ignored.
void EnableShutdownPrivilege();
// LoadStringA on the executable's module: the text's length, 0 when the resource is absent.
int LoadStringResource(unsigned id, char* buffer, int size);

}  // namespace sys
