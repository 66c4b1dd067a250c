// The script state prepared before the start section runs: the variable table with its
// read-only built-ins, and the platform facts.
#pragma once

#include <stdint.h>

#include "platform/tstring.h"
#include "script/script_state.h"

constexpr const char* kProgramFilesValue =
    "LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir";
constexpr const char* kCommonFilesValue =
    "LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\CommonFilesDir";
constexpr const char* kFontsKeyNt = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr const char* kFontsKeyWindows = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
// The read-only built-in variables, in the order start-up appends them. The two program-files
// directories are made only when the registry holds them. Tools that read scripts use the
// names too.
enum Builtin {
  kBuiltinProgDir,
  kBuiltinProgDrive,
  kBuiltinWinDir,
  kBuiltinFontDir,
  kBuiltinWinSysDir,
  kBuiltinProgramFilesDir,
  kBuiltinCommonFilesDir,
  kBuiltinWinVer,
  kBuiltinDosVer,
  kBuiltinCount,
};
constexpr const char* kBuiltinNames[kBuiltinCount] = {
    "PROGDIR",         "PROGDRIVE",      "WINDIR", "FONTDIR", "WINSYSDIR",
    "PROGRAMFILESDIR", "COMMONFILESDIR", "WINVER", "DOSVER",
};

// Find-first mask for the fonts directory: read-only, hidden, system and directory entries.
constexpr unsigned kFontDirSearchMask = 23;

// Creates Vars with the built-ins from the executable's full path and records the platform
// facts; on NT it also asks for the shutdown privilege. Nothing here can fail the start-up.
void PrepareScriptState(const char* modulePath);
// Destroys Vars with all its variables.
void ReleaseScriptState();
