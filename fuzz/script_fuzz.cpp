// A whole script, run from its start section as tallow-run runs it: the input is the script,
// C:\tallow\setup.ini, and the start section is "main".
//
// Drive C: is a drive in memory only (memory files, host_platform.h): the runner's layout
// (C:\tallow, C:\WINDOWS\SYSTEM32) with two programs to start (C:\tallow\setup.exe,
// C:\WINDOWS\notepad.exe) and the script are made in a tree in memory at the start of each run,
// and every file the run reads, writes, copies or deletes lives there, so a run never reaches the
// disk. With TALLOW_FUZZ_DISK=1 in the environment the run works on the disk
// instead, as tallow-run does (for comparing the two): the layout is then a directory rebuilt
// whenever a run changed it. The registry starts empty and the platform afresh, so an input does
// the same each time it runs. Programs the script starts are recorded, not run, as tallow-run
// does by default.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "fuzz/script_run.h"
#include "platform/host/host_platform.h"

namespace {

fuzz::DriveRoot* Root = nullptr;
bool DiskFiles = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* disk = getenv("TALLOW_FUZZ_DISK");
  DiskFiles = disk && *disk == '1';
  Root = fuzz::NewRunnerDrive(DiskFiles ? fuzz::DriveRoot::Where::kDisk
                                        : fuzz::DriveRoot::Where::kMemory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  host::ResetPlatform();
  Root->MapAsDriveC();
  if (DiskFiles) {
    Root->WriteFile("tallow/setup.ini", script);
  } else {
    host::UseMemoryFiles(true);
    if (!Root->MakeInMemory() || !host::SetMemoryFile(fuzz::kScriptPath, script)) {
      fprintf(stderr, "script_fuzz: drive C: cannot be made in memory\n");
      abort();
    }
  }
  fuzz::RunScript("tallow-run", *Root);
  return 0;
}
