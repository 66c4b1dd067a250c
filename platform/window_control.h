// Other windows, and this program's own caption and name.
#pragma once

#include <stdint.h>

#include "platform/handles.h"

namespace sys {

// FindWindowA(className, title): a top-level window, or null.
WindowHandle FindTopWindow(const char* className, const char* title);
// PostMessageA(window, WM_COMMAND, wParam, lParam); the result is not looked at.
void PostCommand(WindowHandle window, uintptr_t wParam, intptr_t lParam);
// SetWindowTextA.
void SetCaption(WindowHandle window, const char* text);
// Gives the application module a new name (the framework shows it as the caption of its own
// message boxes).
void RenameApplication(const char* name);

// ExitWindowsEx(flags, 0): starts ending Windows and returns; the result is not looked at.
constexpr unsigned kExitShutdown = 1;  // EWX_SHUTDOWN
constexpr unsigned kExitReboot = 2;    // EWX_REBOOT
void EndWindows(unsigned flags);

}  // namespace sys
