// An interrupted packer (Ctrl-C, a terminated job) leaves nothing behind either: the temporary
// files it has made are removed and the signing program it waits for is ended.
#pragma once

#include <string>

namespace packtool {

// Called once at start.
void InstallInterruptCleanup();

// Names a file to remove on an interrupt; returns a slot for Forget (-1 when all are taken).
int RememberTemporaryFile(const std::string& path);
void ForgetTemporaryFile(int slot);

// The child process to end on an interrupt (0: none).
void SetRunningChild(long process_id);

}  // namespace packtool
