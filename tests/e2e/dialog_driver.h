// Plays the person at an installer's dialogs in the end-to-end tests: finds the dialog that the
// installer's process shows, reads and sets its controls' texts, clicks its buttons, presses
// keys and closes it through its system menu. Every wait dispatches this thread's messages
// (WaitPumping), so windows of the test answer the installer's broadcasts meanwhile.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/installer_run.h"

namespace e2e {

// How long a dialog may take to show or to go: long enough for the 32-bit lane's emulation.
constexpr DWORD kDialogTimeoutMs = 20000;

// A program started without waiting for its end; killed when it still runs at destruction.
class RunningProgram {
 public:
  RunningProgram(const std::string& exe, const std::vector<std::string>& args,
                 const std::string& workDir = "");
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  DWORD id() const { return process_.dwProcessId; }
  HANDLE handle() const { return process_.hProcess; }
  // Waits for the end as RunProgram does (killed after `timeoutMs`).
  RunOutcome Wait(DWORD timeoutMs = kRunTimeoutMs);

 private:
  PROCESS_INFORMATION process_ = {};
  bool waited_ = false;
};

// A visible dialog (window class "#32770") of process `processId` whose caption is `caption`,
// or any when `caption` is null; null when there is none.
HWND FindDialog(DWORD processId, const wchar_t* caption = nullptr);
// Waits until `program` shows such a dialog; null when the time-out passed or the program
// ended first.
HWND WaitForDialog(const RunningProgram& program, const wchar_t* caption = nullptr,
                   DWORD timeoutMs = kDialogTimeoutMs);
// Waits until `dialog` is gone; false when it is still there after the time-out.
bool WaitUntilClosed(HWND dialog, DWORD timeoutMs = kDialogTimeoutMs);

// The text of a window of any process (WM_GETTEXT, which the system carries across).
std::wstring WindowText(HWND window);
// The text of the dialog's control `id`.
std::wstring ControlText(HWND dialog, int id);
// Sets the text of the dialog's control `id`, as typing would leave it.
bool SetControlText(HWND dialog, int id, const std::string& text);
// Clicks the dialog's button `id` (BM_CLICK, queued, so a section the click runs does not hold
// the test up).
bool ClickButton(HWND dialog, int id);
// Presses and releases a key in the dialog (VK_ESCAPE, VK_RETURN), through its modal loop.
bool PressKey(HWND dialog, int virtualKey);
// The system menu's close, as the close box gives it (WM_SYSCOMMAND with SC_CLOSE, queued).
bool CloseThroughSystemMenu(HWND dialog);

}  // namespace e2e
