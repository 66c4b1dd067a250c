// "run" and "start": hand a command line to the shell, and for "run" wait for the program.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/handles.h"
#include "platform/tstring.h"

// The working directory is built in a MAX_PATH buffer. A file part that does not fit it
// (kWorkingDirectorySize characters or more) gives an empty working directory: the program
// starts in the installer's own current directory, and the file goes to the shell unchanged.
constexpr size_t kWorkingDirectorySize = 260;
// Longest block of the wait between two drains of the message queue. The wait also ends at
// once when a message arrives or the program ends; the bound only covers a missed wake-up.
constexpr uint32_t kLaunchWaitSliceMs = 100;

struct CommandLineParts {
  // Up to the first blank outside double quotes; the quotes stay.
  TString file;
  // Everything after that blank, unchanged (a second blank stays at its start).
  TString parameters;
  // Drive and directory of the file part, up to and including its last "\" or "/".
  char directory[kWorkingDirectorySize];
};

// Splits an expanded command line. Pure: no expansion, no platform call.
void SplitCommandLine(const char* commandLine, CommandLineParts* parts);

// Starts the command line, expanded by the caller, through the shell and, when `wait` is
// non-zero, waits until the program ends while keeping the message queue drained. 1 when the
// journal cannot note it (nothing is started); 0 otherwise, whether or not anything started and
// whatever the program's exit code.
int LaunchProgram(WindowHandle owner, const char* commandLine, int wait);
