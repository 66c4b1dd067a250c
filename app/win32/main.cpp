// The installer's run: the DLL search narrowed to the system directory, the cancel signal, the
// conversation with the program-group manager, the script name and start section from the
// command line, then the application's run. The exit code is 0 unless the run is unattended
// (app/unattended.h), where a run that never reached the script fails.
#include "app/startup.h"
#include "app/unattended.h"
#include "app/win32/inst_app.h"
#include "app/win32/installer_main.h"
#include "platform/win32/common_controls.h"
#include "platform/win32/dll_loading.h"
#include "platform/win32/progman.h"
#include "script/cancel.h"

int RunInstaller(HINSTANCE instance, int argc, char** argv) {
  // Before anything can load a DLL by name.
  dll::RestrictSearch();
  dll::LoadCommonControlsIfNeeded();
  CancelSignalScope cancelSignal;
  // Opened once, whether or not the script uses "@"; a manager started later is not found.
  TProgman progman;
  ConfigureFromCommandLine(argc, argv);
  TInstApp application(kApplicationName, instance);
  // What the exit code stays when the script never starts: no main window (no display).
  ExitCode = NothingRanExitCode();
  application.Run();
  return ExitCode;
}
