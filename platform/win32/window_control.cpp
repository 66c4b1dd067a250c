// Other programs' windows, the context window's caption, the application's name, and ending
// Windows.
#include "platform/window_control.h"

#include <windows.h>

#include "platform/win32/application_module.h"
#include "platform/win32/handle_cast.h"

namespace sys {

static_assert(kExitShutdown == EWX_SHUTDOWN && kExitReboot == EWX_REBOOT, "ExitWindowsEx flags");

WindowHandle FindTopWindow(const char* className, const char* title) {
  return FromHwnd(FindWindowA(className, title));
}

void PostCommand(WindowHandle window, uintptr_t wParam, intptr_t lParam) {
  PostMessageA(ToHwnd(window), WM_COMMAND, static_cast<WPARAM>(wParam),
               static_cast<LPARAM>(lParam));
}

void SetCaption(WindowHandle window, const char* text) {
  SetWindowTextA(ToHwnd(window), text);
}

void RenameApplication(const char* name) {
  if (TModule* module = ApplicationModule()) module->SetName(name);
}

void EndWindows(unsigned flags) {
  ExitWindowsEx(flags, 0);
}

void LocalHourMinute(int* hour, int* minute) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  *hour = now.wHour;
  *minute = now.wMinute;
}

}  // namespace sys
