#include "registry/profile_write.h"

#include "journal/registry_records.h"
#include "platform/profile.h"
#include "platform/tstring.h"
#include "script/expansion.h"

int CommandWriteProfileEntry(const char* target, const char* value) {
  ProfileTarget parts;
  if (!SplitProfileTarget(target, &parts)) return 1;
  const ProfileTargetRules& rules = kProfileTargetParts;
  if (ApplyExpansion(parts.entry, rules.entry) != 0 ||
      ApplyExpansion(parts.section, rules.section) != 0)
    return 1;
  const char* section = parts.section.c_str();
  const char* entry = parts.entry.c_str();
  // No file: WIN.INI.
  const char* file = nullptr;
  if (!parts.file.empty()) {
    if (ApplyExpansion(parts.file, rules.file) != 0) return 1;
    file = parts.file.c_str();
  }
  if (!journal::RecordProfileWrite(file, section, entry, value)) return 1;
  bool written = file ? profile::WriteString(section, entry, value, file)
                      : profile::WriteSystemString(section, entry, value);
  return written ? 0 : 1;
}
