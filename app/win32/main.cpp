// Program entry of the installer: the DLL search narrowed to the system directory, the cancel
// signal, the script name and start section from the command line, then the application's run.
// The exit code is always 0.
#include <stdlib.h>
#include <windows.h>

#include "app/startup.h"
#include "app/win32/inst_app.h"
#include "platform/win32/dll_loading.h"
#include "script/cancel.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Before anything can load a DLL by name.
  dll::RestrictSearch();
  OpenCancelSignal();
  ConfigureFromCommandLine(__argc, __argv);
  TInstApp* application = new TInstApp(kApplicationName, instance);
  application->Run();
  delete application;
  CloseCancelSignal();
  return 0;
}
