// The process-wide state of a script run, in one place so that one call resets all of it:
// tests, the host runner and the checker run many scripts in one process.
#pragma once

#include <stdint.h>

#include "platform/handles.h"
#include "platform/tstring.h"

// The script file: the name from the command line, then its full path once resolved.
extern TString ScriptPath;
// The main window, context of the start and error sections.
extern WindowHandle MainWindow;
// The section run when the start section fails; empty until "error" names one.
extern TString ErrorSection;
// State of the innermost running switch, saved and restored around each switch.
extern TString CaseValue;
extern TString DefaultCase;
extern bool CaseMatched;
// The expanded target of the last "ini" command; set afresh by each one, read by its entries.
extern TString IniTargetFile;
extern TString IniTargetSection;

// The platform facts of the run, recorded before the start section: the platform identifier
// (2 on NT) and the path of the system font list below the local-machine root.
extern uint32_t PlatformId;
extern TString FontsKey;

// Back to the state before any script ran: no error section, switch state or ini target, no
// variable table. The run's inputs, ScriptPath and MainWindow, are set by the program entry
// before each run and are left alone. Called at the start of every run.
void ResetScriptState();

// The variable table (Vars) is the script state's: a new, empty one after a reset (or a drop),
// and none.
void StartVariables();
void DropVariables();
