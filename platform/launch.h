// Starting a program through the shell and watching the process it returns.
#pragma once

#include <stdint.h>

#include "platform/handles.h"
#include "platform/owned.h"

namespace shell {

// The started process; null when the shell started none.
using ProcessHandle = ::ProcessHandle;

// The exit code of a process that has not ended yet (STILL_ACTIVE).
constexpr uint32_t kStillActive = 259;

// ShellExecuteExA with SEE_MASK_NOCLOSEPROCESS, the default verb and SW_SHOWNORMAL: `file`
// as given (quotes included), `parameters` and `directory` unchanged. False when the shell
// could not start or open anything. On success `process` may still be null: the shell handed
// the file to a program that was already running.
bool Execute(WindowHandle owner, const char* file, const char* parameters, const char* directory,
             ProcessHandle* process);

// Whether the shell and the system may show message boxes of their own: the shell's for a file
// it cannot start, the system's for a drive without a medium or a share that does not answer.
// Yes by default; an unattended run says no, since nobody is there to close them: the shell then
// gets SEE_MASK_FLAG_NO_UI, and the process's error mode (which the programs it starts inherit)
// gains SEM_FAILCRITICALERRORS and SEM_NOOPENFILEERRORBOX, its other bits kept; saying yes
// again puts back the mode it had before.
void AllowErrorUi(bool allow);

// GetExitCodeProcess: kStillActive while the process runs. False for a null handle or when the
// code cannot be read.
bool GetExitCode(ProcessHandle process, uint32_t* code);

enum class WaitResult {
  kProcessEnded,  // the handle is signalled: the process has ended, whatever its exit code
  kMessage,       // input arrived in the thread's message queue
  kTimeout,
  kFailed,
};

// MsgWaitForMultipleObjects on the process and the thread's queue (QS_ALLINPUT): blocks until
// the process ends, a message arrives or `timeoutMs` passes.
WaitResult WaitForProcessOrMessage(ProcessHandle process, uint32_t timeoutMs);

// CloseHandle; a null handle is ignored.
void CloseProcess(ProcessHandle process);

struct ProcessCloser {
  static constexpr ProcessHandle kNull = nullptr;
  static void Close(ProcessHandle process) { CloseProcess(process); }
};
using OwnedProcess = TOwned<ProcessHandle, ProcessCloser>;

}  // namespace shell
