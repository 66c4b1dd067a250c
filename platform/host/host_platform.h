// Controls of the host platform, for tests and the host runner.
//
// The host platform is a small real implementation: INI files on disk, a registry tree that can
// be loaded from and saved to REGEDIT4 text, and a drive-letter mapping onto directories. These
// functions set it up and give tests the refusals Windows would give (a denied key, a file that
// cannot be written).
#pragma once

#include <stdint.h>

#include <string>

namespace host {

// Back to a fresh state: empty registry, no drives mapped, no refusals, default facts
// (module C:\tallow\tallow.exe, Windows C:\WINDOWS, system C:\WINDOWS\SYSTEM32, version 4.0 NT).
void ResetPlatform();

// Drive mapping: "C:\dir\file" names <directory>/dir/file. Paths without a drive are taken as
// relative host paths with backslashes turned into slashes.
void MapDrive(char letter, const std::string& directory);
std::string ToHostPath(const char* windowsPath);

// System facts. An empty module path makes GetModulePath fail.
void SetModulePath(const char* windowsPath);
void SetWindowsDirectory(const char* windowsPath);
void SetSystemDirectory(const char* windowsPath);
void SetVersion(uint32_t versionWord, uint32_t platformId);
bool ShutdownPrivilegeRequested();
// A null path makes the folder fail.
void SetSpecialFolder(int csidl, const char* windowsPath);
void SetStringResource(unsigned id, const char* textOrNull);
// The multimedia interface answers every command with `reply` and remembers the last command.
void SetMciReply(const char* reply);
const std::string& LastMciCommand();
int PumpCount();

// Registry. Paths use the full root names: "HKEY_LOCAL_MACHINE\Software\Example".
bool LoadRegFile(const std::string& hostPath);
bool SaveRegFile(const std::string& hostPath);
// A denied key cannot be opened, created, or deleted (Windows' access denied).
void DenyRegistryKey(const char* path, bool deny);
// A read-only key opens, but setting or deleting its values is refused (access denied).
void SetRegistryKeyReadOnly(const char* path, bool readOnly);

// Profile writes to this file (a Windows path) fail, as for a read-only file.
void DenyProfileWrites(const char* windowsPath, bool deny);

}  // namespace host
