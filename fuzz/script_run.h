// What the whole-script targets share: drive C: with the runner's layout, and one run of the
// script C:\tallow\setup.ini from its start section "main" that leaves nothing behind.
#pragma once

#include "fuzz/drive_root.h"

namespace fuzz {

constexpr const char* kScriptPath = "C:\\tallow\\setup.ini";

// C:\tallow and C:\WINDOWS\SYSTEM32, with two programs to start (C:\tallow\setup.exe,
// C:\WINDOWS\notepad.exe); aborts when no directory can be made for it.
DriveRoot* NewRunnerDrive(DriveRoot::Where where);

// Runs the script as `program` (argv[0]) would, then resets the engine and the platform, so that
// no memory outlives the run (the fuzzer would take it for a leak), and restores the drive.
void RunScript(const char* program, DriveRoot& root);

}  // namespace fuzz
