// The installer's run, from the process entry (process_start.cpp) to its exit code.
#pragma once

#include <windows.h>

// Narrows the DLL search, opens the cancel signal and the program-group conversation, takes
// the script name and start section from the arguments and runs the application. Returns the
// process's exit code.
int RunInstaller(HINSTANCE instance, int argc, char** argv);
