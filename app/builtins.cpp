#include "app/builtins.h"

#include <string.h>

#include "platform/facts.h"
#include "platform/files.h"
#include "regpath/reg_path.h"
#include "script/script_state.h"
#include "script/vars.h"

namespace {

void AppendBuiltin(const char* name, const char* value) {
  TVariable variable;
  variable.Name = name;
  variable.Value = value;
  variable.ReadOnly = 1;
  Vars->AppendVariable(variable);
}

void AppendLowerCaseDirectory(const char* name, void (*read)(char*, size_t)) {
  char directory[sys::kMaxPath];
  read(directory, sizeof directory);
  AsciiLowerInPlace(directory);
  AppendBuiltin(name, directory);
}

// "%d.%d" of two byte values.
void AppendVersion(const char* name, unsigned major, unsigned minor) {
  char text[24];
  FormatInt(text, static_cast<int>(major));
  size_t length = strlen(text);
  text[length] = '.';
  FormatInt(text + length + 1, static_cast<int>(minor));
  AppendBuiltin(name, text);
}

}  // namespace

void PrepareScriptState(const char* modulePath) {
  StartVariables();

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
  AppendBuiltin(kBuiltinNames[kBuiltinProgDir], path);

  char drive[3] = "";
  if (path[0] && path[1] == ':') {
    drive[0] = path[0];
    drive[1] = ':';
    drive[2] = '\0';
  }
  AppendBuiltin(kBuiltinNames[kBuiltinProgDrive], drive);

  AppendLowerCaseDirectory(kBuiltinNames[kBuiltinWinDir], sys::GetWindowsDir);
  TString fontDir((*Vars)[Vars->FindVariable(kBuiltinNames[kBuiltinWinDir])].Value);
  fontDir.append("\\FONTS");
  AppendBuiltin(kBuiltinNames[kBuiltinFontDir],
                files::FindFirstWithAttributes(fontDir.c_str(), kFontDirSearchMask) ? fontDir.c_str()
                                                                                  : "%WINSYSDIR%");
  AppendLowerCaseDirectory(kBuiltinNames[kBuiltinWinSysDir], sys::GetSystemDir);

  char value[kRegValueBufferSize];
  if (QueryRegValue(kProgramFilesValue, value, sizeof value) == 0)
    AppendBuiltin(kBuiltinNames[kBuiltinProgramFilesDir], value);
  if (QueryRegValue(kCommonFilesValue, value, sizeof value) == 0)
    AppendBuiltin(kBuiltinNames[kBuiltinCommonFilesDir], value);

  uint32_t version = sys::GetVersionWord();
  AppendVersion(kBuiltinNames[kBuiltinWinVer], version & 0xFF, (version >> 8) & 0xFF);
  AppendVersion(kBuiltinNames[kBuiltinDosVer], (version >> 24) & 0xFF, (version >> 16) & 0xFF);

  PlatformId = sys::GetPlatformId();
  if (PlatformId == sys::kPlatformNt) {
    FontsKey = kFontsKeyNt;
    sys::EnableShutdownPrivilege();
  } else {
    FontsKey = kFontsKeyWindows;
  }
}

void ReleaseScriptState() {
  DropVariables();
}
