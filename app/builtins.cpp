#include "app/builtins.h"

#include <string.h>

#include "notation/reg_path.h"
#include "platform/facts.h"
#include "platform/files.h"
#include "script/script_state.h"
#include "script/vars.h"

namespace {

void AppendBuiltin(Builtin builtin, const char* value) {
  TVariable variable;
  variable.Name = kBuiltinNames[builtin];
  variable.Value = value;
  variable.ReadOnly = 1;
  Vars->AppendVariable(variable);
}

void AppendLowerCaseDirectory(Builtin builtin, void (*read)(char*, size_t)) {
  char directory[sys::kMaxPath];
  read(directory, sizeof directory);
  AsciiLowerInPlace(directory);
  AppendBuiltin(builtin, directory);
}

// "%d.%d" of two byte values.
void AppendVersion(Builtin builtin, unsigned major, unsigned minor) {
  char text[24];
  FormatInt(text, static_cast<int>(major));
  size_t length = strlen(text);
  text[length] = '.';
  FormatInt(text + length + 1, static_cast<int>(minor));
  AppendBuiltin(builtin, text);
}

}  // namespace

void PrepareScriptState(const char* modulePath) {
  Vars = new TVars;

  char path[sys::kMaxPath];
  CopyTruncated(path, sizeof path, modulePath);
  AsciiLowerInPlace(path);
  // Drive and directory: everything up to the last separator, without a trailing backslash,
  // so an executable in a root directory gives the drive alone.
  char* lastSeparator = nullptr;
  for (char* c = path; *c; ++c)
    if (*c == '\\' || *c == '/') lastSeparator = c;
  if (lastSeparator)
    *lastSeparator = '\0';
  else if (path[0] && path[1] == ':')
    path[2] = '\0';
  else
    path[0] = '\0';
  AppendBuiltin(kBuiltinProgDir, path);

  char drive[3] = "";
  if (path[0] && path[1] == ':') {
    drive[0] = path[0];
    drive[1] = ':';
    drive[2] = '\0';
  }
  AppendBuiltin(kBuiltinProgDrive, drive);

  AppendLowerCaseDirectory(kBuiltinWinDir, sys::GetWindowsDir);
  TString fontDir((*Vars)[Vars->FindVariable(kBuiltinNames[kBuiltinWinDir])].Value);
  fontDir.append("\\FONTS");
  AppendBuiltin(kBuiltinFontDir, sys::FindFirstWithAttributes(fontDir.c_str(), kFontDirSearchMask)
                                     ? fontDir.c_str()
                                     : "%WINSYSDIR%");
  AppendLowerCaseDirectory(kBuiltinWinSysDir, sys::GetSystemDir);

  char value[kRegValueBufferSize];
  if (QueryRegValue(kProgramFilesValue, value, sizeof value) == 0)
    AppendBuiltin(kBuiltinProgramFilesDir, value);
  if (QueryRegValue(kCommonFilesValue, value, sizeof value) == 0)
    AppendBuiltin(kBuiltinCommonFilesDir, value);

  uint32_t version = sys::GetVersionWord();
  AppendVersion(kBuiltinWinVer, version & 0xFF, (version >> 8) & 0xFF);
  AppendVersion(kBuiltinDosVer, (version >> 24) & 0xFF, (version >> 16) & 0xFF);

  PlatformId = sys::GetPlatformId();
  if (PlatformId == sys::kPlatformNt) {
    FontsKey = kFontsKeyNt;
    sys::EnableShutdownPrivilege();
  } else {
    FontsKey = kFontsKeyWindows;
  }
}

void ReleaseScriptState() {
  delete Vars;
  Vars = nullptr;
}
