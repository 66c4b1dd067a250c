// The conversation with the shell's program-group manager (DDE service and topic "PROGMAN"),
// opened once at program entry.
#pragma once

namespace progman {

// Sends "[command(arguments)]" with its terminating zero as a DDE execute on the open
// conversation (CF_TEXT, 1000 ms time-out). False when there is no conversation or the
// transaction failed; nothing is retried.
bool Execute(const char* command, const char* arguments);

}  // namespace progman
