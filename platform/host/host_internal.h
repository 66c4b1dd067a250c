// What the host platform's files share among themselves (not for the engine or tests).
#pragma once

#include <string>

namespace host {
namespace internal {

// The Windows directory as set by SetWindowsDirectory (a Windows path).
const std::string& WindowsDirectory();

// The Windows spelling of an absolute host path: under a mapped drive it becomes "X:\...",
// anywhere else the host path with backslashes, which ToHostPath maps back to the same file.
std::string FromHostPath(const std::string& hostPath);

// Each service's part of ResetPlatform.
void ResetDrives();
void ResetProfiles();
void ResetRegistry();

}  // namespace internal
}  // namespace host
