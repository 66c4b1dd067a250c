// What the host platform's files share among themselves (not for the engine or tests).
#pragma once

#include <string>

namespace host {
namespace internal {

// The Windows directory as set by SetWindowsDirectory (a Windows path).
const std::string& WindowsDirectory();

// Whether `name` is the runner's own profile (KeepPrivateProfile), found by OpenFile.
bool IsPrivateProfile(const char* name);

// Each service's part of ResetPlatform.
void ResetDrives();
void ResetProfiles();
// Forgets what both file stores keep and chooses the disk.
void ResetFileStores();
void ResetRegistry();
void ResetLaunches();
void ResetWindows();
void ResetProgman();
void ResetShellLinks();
void ResetFonts();
void ResetRandom();

}  // namespace internal
}  // namespace host
