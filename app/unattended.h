// Unattended installs and recorded answers, chosen by the environment:
//
//   TALLOW_ANSWERS  an answers file (dialogs/dialog_answers.h): no dialog is shown, not even the
//                   shell's box for a file it cannot start, "reboot", "restart" and "shutdown"
//                   restart nothing, and the exit code tells the outcome (below). The name is
//                   looked for as the script is.
//   TALLOW_RECORD   the answers of the run's dialogs are written into this file, ready to replay
//                   (dialogs/dialog_answers.h). A name without a directory is taken in the
//                   current directory.
//
// Without them nothing changes: dialogs are shown, restarts happen and the exit code is 0.
#pragma once

constexpr const char* kAnswersVariable = "TALLOW_ANSWERS";
constexpr const char* kRecordVariable = "TALLOW_RECORD";
// The exit codes that software-distribution systems read from installers.
constexpr int kExitSucceeded = 0;
constexpr int kExitFailed = 1603;
constexpr int kExitCancelled = 1602;
constexpr int kExitRestartNeeded = 3010;

// Before the script runs: reads both variables and puts their answer sources in place. False
// when TALLOW_ANSWERS names a file that is found nowhere: then nothing may run.
bool BeginUnattended();
// The exit code of a run that ran nothing, ended before the script could start (no main window,
// no module path): kExitFailed when TALLOW_ANSWERS is set, since a deployment must not take it
// for a success; 0 otherwise.
int NothingRanExitCode();
// After the run, given the start section's status (non-zero: it failed, or nothing ran): puts
// the record in place, brings back the person's dialogs, and gives the exit code.
int EndUnattended(int status);
