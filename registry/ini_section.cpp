#include <string.h>

#include "journal/registry_records.h"
#include "platform/profile.h"
#include "registry/sections.h"
#include "script/expansion.h"
#include "script/script_state.h"
#include "script/section_runner.h"

namespace {

constexpr const char* kFileEntry = "inifile";
constexpr const char* kSectionEntry = "section";

}  // namespace

// The section's entries are expanded here, by this section's own rules: the command table's
// expansion covers only the section's name.
int ApplyIniSection(const char* scriptFile, const char* section) {
  char target[kIniTargetSize];
  profile::GetString(section, kFileEntry, target, sizeof target, scriptFile);
  IniTargetFile = target;
  // ExpandFull refuses the empty text, so a section without "inifile" fails here.
  if (ExpandFull(IniTargetFile) != 0) return 1;
  profile::GetString(section, kSectionEntry, target, sizeof target, scriptFile);
  IniTargetSection = target;
  if (ExpandRefs(IniTargetSection) != 0) return 1;
  NoContext none;
  return ForEachEntry(scriptFile, section, none, ApplyIniEntry);
}

int ApplyIniEntry(const char* key, const char* value, NoContext&) {
  // Exact spelling only: "IniFile" names the target and is also written into it.
  if (strcmp(key, kFileEntry) == 0 || strcmp(key, kSectionEntry) == 0) return 0;
  TString name(key);
  if (ExpandVars(name) != 0) return 1;
  TString text(value);
  if (ExpandVars(text) != 0) return 1;
  const char* file = IniTargetFile.c_str();
  const char* section = IniTargetSection.c_str();
  if (!journal::RecordProfileWrite(file, section, name.c_str(), text.c_str())) return 1;
  return profile::WriteString(section, name.c_str(), text.c_str(), file) ? 0 : 1;
}
