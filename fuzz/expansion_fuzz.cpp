// Text expansion with variables, registry references and profile references: the three levels
// (ExpandVars, ExpandRefs, ExpandFull) on texts that a script could hold.
//
// The input is a profile file, kept as the memory files C:\fuzz.ini and WIN.INI so that
// references reach it by name and with an empty file part:
//
//   [vars]   NAME=value      variables, set as a script's "%" entries set them
//   [reg]    ROOT\key\value=text   registry values (the key is created first; "#3" is a number)
//   [text]   any=text        each text is expanded at all three levels
//
// and every other section is there for <^C:\fuzz.ini{section}key> references to read.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "app/builtins.h"
#include "app/startup.h"
#include "platform/host/host_platform.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "regpath/reg_path.h"
#include "script/expansion.h"
#include "script/vars.h"

namespace {

constexpr const char* kInput = "C:\\fuzz.ini";
constexpr size_t kKeyListSize = 2048;
constexpr size_t kValueSize = 256;

// Calls `use(key, value)` for each entry of a section of the input, in file order.
template <typename Use>
void ForEachEntry(const char* section, Use use) {
  char keys[kKeyListSize];
  char value[kValueSize];
  profile::GetString(section, nullptr, keys, sizeof keys, kInput);
  for (const char* key = keys; *key; key += strlen(key) + 1) {
    profile::GetString(section, key, value, sizeof value, kInput);
    use(key, value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  host::ResetPlatform();
  // Drive C: lives in memory alone, with no directory on the disk.
  host::MapMemoryDrive('C');
  host::UseMemoryFiles(true);
  if (!host::SetMemoryFile(kInput, text) || !host::SetMemoryFile("C:\\WINDOWS\\WIN.INI", text)) {
    fprintf(stderr, "expansion_fuzz: the input cannot be put in memory\n");
    abort();
  }
  ResetStartupState();
  PrepareScriptState("C:\\tallow\\tallow.exe");

  ForEachEntry("vars", [](const char* name, const char* value) {
    TVariable& variable = (*Vars)[Vars->FindOrAddVariable(name)];
    if (!variable.ReadOnly) variable.Value = value;
  });
  ForEachEntry("reg", [](const char* valuePath, const char* value) {
    std::string keyPath = valuePath;
    size_t slash = keyPath.rfind('\\');
    if (slash == std::string::npos) return;
    keyPath.resize(slash);
    reg::Key key;
    if (CreateRegKey(keyPath.c_str(), &key) == 0) reg::CloseKey(key);
    SetRegValue(valuePath, value);
  });
  ForEachEntry("text", [](const char*, const char* value) {
    TString vars(value), refs(value), full(value);
    ExpandVars(vars);
    ExpandRefs(refs);
    ExpandFull(full);
    ProfileTarget target;
    SplitProfileTarget(value, &target);
  });

  ReleaseScriptState();
  ResetStartupState();
  host::ResetPlatform();
  return 0;
}
