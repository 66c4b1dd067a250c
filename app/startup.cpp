#include "app/startup.h"

#include <string.h>

#include "app/builtins.h"
#include "platform/system.h"
#include "script/commands.h"
#include "script/control_flow.h"
#include "script/section_runner.h"
#include "script/transcript.h"

TString ScriptPath;
TString StartSection;
WindowHandle MainWindow = nullptr;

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

void StartupRoutine() {
  char modulePath[sys::kMaxPath];
  if (!sys::GetModulePath(modulePath, sizeof modulePath)) return;
  OpenTranscript();

  char fullPath[sys::kOpenFilePath];
  if (!sys::OpenFileExist(ScriptPath.c_str(), fullPath, sizeof fullPath)) {
    // Found nowhere, or its full path does not fit: nothing runs.
    TranscriptNote("the script file was not found (or its full path is too long)");
    CloseTranscript();
    return;
  }
  ScriptPath = fullPath;
  if (StartSectionRefused) TranscriptNote("the start section name is too long; nothing runs");

  PrepareScriptState(modulePath);
  int status = ForEachEntry(ScriptPath.c_str(), StartSection.c_str(), MainWindow, ExecuteCommand);
  if (status != 0)
    ForEachEntry(ScriptPath.c_str(), ErrorSection.c_str(), MainWindow, ExecuteCommand);
  ReleaseScriptState();
  CloseTranscript();
}

void ResetStartupState() {
  ScriptPath.clear();
  StartSection.clear();
  StartSectionRefused = false;
  MainWindow = nullptr;
  ResetControlFlowState();
}
