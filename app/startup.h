// The installer's life around the script: command line, start-up routine, global script state.
#pragma once

#include "platform/tstring.h"
#include "script/script_state.h"

// Defaults when neither the command line nor the string resources name them.
constexpr const char* kDefaultScriptName = "tallow.ini";
constexpr const char* kDefaultStartSection = "main";
constexpr const char* kApplicationName = "MERIDAN install";
constexpr unsigned kStartCommandId = 10;
constexpr unsigned kScriptNameResource = 1;
constexpr unsigned kStartSectionResource = 2;
// StartSection holds at most this many characters.
constexpr size_t kMaxStartSection = 31;

// The section run first. Empty (so nothing runs) when the command line named one longer than
// kMaxStartSection: cutting it could run a different section.
extern TString StartSection;
// Program entry steps: the script name and start section from the arguments (argv[1], argv[2]),
// else string resources 1 and 2, else the defaults.
void ConfigureFromCommandLine(int argc, char** argv);

// Runs the script: resolves ScriptPath, prepares the script state, runs the start section and,
// when it fails, the error section, then releases the script state. The caller closes the main
// window afterwards. Returns the process's exit code, also kept in ExitCode: always 0, unless
// the run is unattended (app/unattended.h). Before it runs, ExitCode is the program entry's to
// set (NothingRanExitCode).
int StartupRoutine();
extern int ExitCode;

// Back to the state before the program entry: the command line's results, the run's inputs
// and all script state (tests and the host runner run many scripts in one process).
void ResetStartupState();
