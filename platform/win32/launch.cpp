// Program launching on the shell and kernel process functions.
#include "platform/launch.h"

#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include "platform/win32/handle_cast.h"

namespace shell {
namespace {

// The error-mode bits an unattended run sets, and the mode the process had before.
constexpr UINT kNoErrorBoxes = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
UINT EarlierErrorMode = 0;
// Kept as its opposite so that it starts as zero: the installer then carries no initialised
// data section for it.
bool ErrorUiSuppressed = false;

}  // namespace

void AllowErrorUi(bool allow) {
  if (allow != ErrorUiSuppressed) return;
  ErrorUiSuppressed = !allow;
  if (allow) {
    SetErrorMode(EarlierErrorMode);
    return;
  }
  // SetErrorMode replaces the whole mode and hands back the old one: set ours, then add back
  // the bits of whoever started us.
  EarlierErrorMode = SetErrorMode(kNoErrorBoxes);
  SetErrorMode(EarlierErrorMode | kNoErrorBoxes);
}

bool Execute(WindowHandle owner, const char* file, const char* parameters, const char* directory,
             ProcessHandle* process) {
  SHELLEXECUTEINFOA info;
  ZeroMemory(&info, sizeof info);
  info.cbSize = sizeof info;
  info.fMask =
      ErrorUiSuppressed ? SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI : SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = ToHwnd(owner);
  info.lpVerb = nullptr;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = directory;
  info.nShow = SW_SHOWNORMAL;
  BOOL started = ShellExecuteExA(&info);
  *process = started ? FromHandle<ProcessHandle>(info.hProcess) : nullptr;
  return started != FALSE;
}

bool GetExitCode(ProcessHandle process, uint32_t* code) {
  DWORD exitCode = 0;
  if (!process || !GetExitCodeProcess(ToHandle(process), &exitCode)) return false;
  *code = exitCode;
  return true;
}

WaitResult WaitForProcessOrMessage(ProcessHandle process, uint32_t timeoutMs) {
  HANDLE handle = ToHandle(process);
  DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, timeoutMs, QS_ALLINPUT);
  if (result == WAIT_OBJECT_0) return WaitResult::kProcessEnded;
  if (result == WAIT_OBJECT_0 + 1) return WaitResult::kMessage;
  if (result == WAIT_TIMEOUT) return WaitResult::kTimeout;
  return WaitResult::kFailed;
}

void CloseProcess(ProcessHandle process) {
  if (process) CloseHandle(ToHandle(process));
}

}  // namespace shell
