// Dialog sections answered unattended: the filling of controls from variables, the answers that
// stand in for a person, the read-back into variables and the button and result sections, all
// through a whole script run from "main" as tallow.exe runs it with TALLOW_ANSWERS set.
//
// The input is the script, then a NUL byte, then the answers file (a profile file with a section
// per dialog section: result=N, textID=, checkboxID=, listboxID=); without a NUL every dialog is
// unanswered. As in the script target, drive C: is made in memory for each run, with the script
// and the answers as C:\tallow\setup.ini and C:\tallow\answers.ini, and programs are recorded.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "app/unattended.h"
#include "fuzz/script_run.h"
#include "platform/host/host_platform.h"

namespace {

fuzz::DriveRoot* Root = nullptr;
constexpr const char* kAnswersPath = "C:\\tallow\\answers.ini";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Root = fuzz::NewRunnerDrive(fuzz::DriveRoot::Where::kMemory);
  setenv(kAnswersVariable, kAnswersPath, 1);
  unsetenv(kRecordVariable);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const void* split = memchr(text, '\0', size);
  size_t scriptSize = split ? static_cast<size_t>(static_cast<const char*>(split) - text) : size;
  std::string script(text, scriptSize);
  std::string answers = split ? std::string(text + scriptSize + 1, size - scriptSize - 1) : "";

  host::ResetPlatform();
  Root->MapAsDriveC();
  host::UseMemoryFiles(true);
  if (!Root->MakeInMemory() || !host::SetMemoryFile(fuzz::kScriptPath, script) ||
      !host::SetMemoryFile(kAnswersPath, answers)) {
    fprintf(stderr, "dialog_fuzz: drive C: cannot be made in memory\n");
    abort();
  }
  fuzz::RunScript("tallow", *Root);
  return 0;
}
