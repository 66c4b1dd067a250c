/*
 * Turns the command line into a script name and start section, then runs that section between the
 * set-up and release of the script state. Configuration has to come first, because the run reads
 * ScriptPath and StartSection as it left them. The section's status goes to the journal and then
 * to EndUnattended, which makes the exit code from it.
 */
#include "app/startup.h"

#include <string.h>

#include "app/builtins.h"
#include "app/unattended.h"
#include "dispatch/dispatcher.h"
#include "journal/journal.h"
#include "platform/facts.h"
#include "platform/files.h"
#include "script/procedure.h"
#include "script/script_state.h"
#include "script/transcript.h"

TString StartSection;

namespace {

// String resources are read into buffers of this many characters.
constexpr int kResourceBufferSize = 32;

bool StartSectionRefused = false;

}  // namespace

void ConfigureFromCommandLine(int argc, char** argv) {
  char resource[kResourceBufferSize];
  if (argc >= 2)
    ScriptPath = argv[1];
  else if (sys::LoadStringResource(kScriptNameResource, resource, kResourceBufferSize) > 0)
    ScriptPath = resource;
  else
    ScriptPath = kDefaultScriptName;

  StartSectionRefused = false;
  if (argc >= 3) {
    StartSection = argv[2];
    // A name of 31 characters passes and one of 32 is refused. The name is emptied here, so the
    // flag carries the refusal to StartupRoutine.
    if (StartSection.size() > kMaxStartSection) {
      StartSection.clear();
      StartSectionRefused = true;
    }
  } else if (sys::LoadStringResource(kStartSectionResource, resource, kResourceBufferSize) > 0) {
    StartSection = resource;
  } else {
    StartSection = kDefaultStartSection;
  }
}

int ExitCode = 0;

int StartupRoutine() {
  char modulePath[sys::kMaxPath];
  if (!sys::GetModulePath(modulePath, sizeof modulePath)) return ExitCode = NothingRanExitCode();
  OpenTranscript();

  // Stays 1 when no section runs, so that an unattended run whose script is missing cannot end as
  // a success.
  int status = 1;
  char fullPath[sys::kOpenFilePath];
  if (!BeginUnattended()) {
    TranscriptNote("the answers file was not found; nothing runs");
  } else if (!files::OpenFileExist(ScriptPath.c_str(), fullPath, sizeof fullPath)) {
    // Found nowhere, or its full path does not fit: nothing runs.
    TranscriptNote("the script file was not found (or its full path is too long)");
  } else {
    ScriptPath = fullPath;
    if (StartSectionRefused) TranscriptNote("the start section name is too long; nothing runs");

    // Nothing of an earlier run in this process carries over.
    ResetScriptState();
    PrepareScriptState(modulePath);
    Procedure procedure = ProcedureFor(MainWindow);
    status = RunProcedure(StartSection.c_str(), procedure);
    // The error section's own result is dropped: status goes on telling that the start section
    // failed.
    if (status != 0) RunProcedure(ErrorSection.c_str(), procedure);
    // After the error section, which may still change things the journal takes back.
    journal::EndRun(status);
    ReleaseScriptState();
    // Whatever running the emptied name returned, a refused section counts as a failure.
    if (StartSectionRefused) status = 1;
  }
  CloseTranscript();
  return ExitCode = EndUnattended(status);
}

void ResetStartupState() {
  ScriptPath.clear();
  StartSection.clear();
  StartSectionRefused = false;
  MainWindow = nullptr;
  ResetScriptState();
  journal::Reset();
}
