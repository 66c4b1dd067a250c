// Waits, multimedia and system commands: "waitfor", "waitto", "mci", "reboot", "restart",
// "shutdown", "sendcommand" and "title". Each value arrives expanded as its table row says.
#pragma once

#include <stdint.h>

#include "platform/handles.h"

// The waits drain the message queue and look for a cancel request this often.
constexpr uint32_t kWaitSliceMs = 100;
// "sendcommand" posts the identifier plus this: a high word of 1, an accelerator's code.
constexpr uint32_t kAcceleratorNotification = 65536;

int CommandWaitFor(const char* value);
int CommandWaitTo(const char* value);
int CommandMci(const char* value);
// Unattended runs end no Windows session: "reboot", "restart" and "shutdown" only set
// RestartNeeded, and the deployment system restarts when it chooses.
extern bool DeferRestarts;
extern bool RestartNeeded;

// `flags`: sys::kExitReboot for "reboot" and "restart", sys::kExitShutdown for "shutdown".
int CommandExitWindows(unsigned flags);
int CommandSendCommand(const char* value);
// Sets the caption of `window` (the context window) and the application's name.
int CommandTitle(const char* value, WindowHandle window);
