// "registry" and "ini": script sections that write many registry values or profile entries at
// once. Each walks its section with the section runner and a handler of its own.
#pragma once

#include <stddef.h>

#include "platform/registry.h"
#include "script/section_runner.h"

// Fixed reads of the sections' own entries (so at most size-1 characters before expansion).
constexpr size_t kRegistrySectionKeySize = 256;
constexpr size_t kIniTargetSize = 64;

// Creates (or opens) the key named by the section's "key" entry and applies every entry to it.
// 1 when the key cannot be named or created; otherwise the status of the walk.
int ApplyRegistrySection(const char* scriptFile, const char* section);
// The key a registry section writes into: open, and its path as the section named it.
struct RegistryTarget {
  reg::Key key;
  const char* path;
};
// Entry handler of a registry section, writing into the section's open key.
int ApplyRegistryEntry(const char* key, const char* value, RegistryTarget& target);

// Sets the targets from the section's "inifile" and "section" entries and writes every other
// entry there. 1 when a target cannot be expanded; otherwise the status of the walk.
int ApplyIniSection(const char* scriptFile, const char* section);
// Entry handler of an ini section, writing to IniTargetFile and IniTargetSection.
int ApplyIniEntry(const char* key, const char* value, NoContext& none);
