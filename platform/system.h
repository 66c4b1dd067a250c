// Process, module and system facts, special folders, the multimedia command interface and the
// few process-environment services the engine needs.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace sys {

// Fixed buffer sizes of the calls below (MAX_PATH, OFSTRUCT's path).
constexpr size_t kMaxPath = 260;
constexpr size_t kOpenFilePath = 128;

// GetModuleFileNameA(null module): the executable's full path. False when it cannot be read.
bool GetModulePath(char* buffer, size_t size);
// GetWindowsDirectoryA / GetSystemDirectoryA.
void GetWindowsDir(char* buffer, size_t size);
void GetSystemDir(char* buffer, size_t size);
// GetVersion: major version in the lowest byte, minor in the next, DOS/build word above.
uint32_t GetVersionWord();
// GetVersionExA (record size 148): the platform identifier (2 = NT).
uint32_t GetPlatformId();
constexpr uint32_t kPlatformNt = 2;
// Opens the process token and enables SeShutdownPrivilege; failures are ignored.
void EnableShutdownPrivilege();
// LoadStringA on the executable's module: the text's length, 0 when the resource is absent.
int LoadStringResource(unsigned id, char* buffer, int size);
// OpenFile(name, OF_EXIST): true with the full path the search found. False when the file is
// found nowhere, or when its full path does not fit the 128 bytes OpenFile reports (a cut path
// could name another file).
bool OpenFileExist(const char* name, char* fullPath, size_t size);
// DOS-style find-first: true when an entry named `path` exists whose attributes `mask` admits
// (read-only 1, hidden 2, system 4, directory 16; plain files always match).
bool FindFirstWithAttributes(const char* path, unsigned mask);
// SHGetMalloc, SHGetSpecialFolderLocation (no owner) and SHGetPathFromIDList into a 260-byte
// buffer: 0 when a file-system path was obtained, 1 otherwise.
int GetSpecialFolder(int csidl, char* path);
// mciSendStringA(command, reply, size, no window); the result code is not examined. The reply
// is emptied first, so a failing command leaves the empty text.
void MciSendString(const char* command, char* reply, size_t size);
// The environment variable's value; false when it is not set or does not fit.
bool GetEnvironment(const char* name, char* buffer, size_t size);
// Appends bytes to a file, creating it when missing; failures are ignored.
void AppendToFile(const char* path, const char* text, size_t length);

}  // namespace sys
