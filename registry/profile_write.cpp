#include "registry/profile_write.h"

#include "journal/registry_records.h"
#include "platform/profile.h"
#include "platform/tstring.h"
#include "script/expansion.h"

int CommandWriteProfileEntry(const char* target, const char* value) {
  ProfileTarget parts;
  if (!SplitProfileTarget(target, &parts)) return 1;
  TString text(value);
  if (ExpandRefs(parts.entry) != 0 || ExpandVars(text) != 0 || ExpandRefs(parts.section) != 0)
    return 1;
  const char* section = parts.section.c_str();
  const char* entry = parts.entry.c_str();
  if (parts.file.empty()) {
    if (!journal::RecordProfileWrite(nullptr, section, entry, text.c_str())) return 1;
    return profile::WriteSystemString(section, entry, text.c_str()) ? 0 : 1;
  }
  if (ExpandFull(parts.file) != 0) return 1;
  const char* file = parts.file.c_str();
  if (!journal::RecordProfileWrite(file, section, entry, text.c_str())) return 1;
  return profile::WriteString(section, entry, text.c_str(), file) ? 0 : 1;
}
