#include "fuzz/script_run.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "app/startup.h"
#include "platform/host/host_platform.h"

namespace fuzz {

DriveRoot* NewRunnerDrive(DriveRoot::Where where) {
  auto* root = new DriveRoot({"tallow", "WINDOWS", "WINDOWS/SYSTEM32"},
                             {"tallow/setup.exe", "WINDOWS/notepad.exe"}, where);
  if (!root->ok()) {
    fprintf(stderr, "fuzz: cannot make a directory for drive C:\n");
    abort();
  }
  return root;
}

void RunScript(const char* program, DriveRoot& root) {
  std::string name = program;
  std::string script = kScriptPath;
  char* argv[] = {&name[0], &script[0], nullptr};
  ConfigureFromCommandLine(2, argv);
  StartupRoutine();
  ResetStartupState();
  host::ResetPlatform();
  root.Restore();
}

}  // namespace fuzz
