// "registry" and "ini": script sections that write many registry values or profile entries at
// once. Each walks its section with the section runner and a handler of its own.
#pragma once

#include <stddef.h>

#include "platform/tstring.h"

// Fixed reads of the sections' own entries (so at most size-1 characters before expansion).
constexpr size_t kRegistrySectionKeySize = 256;
constexpr size_t kIniTargetSize = 64;

// The expanded target of the last "ini" command; set afresh by each one, read by its entries.
extern TString IniTargetFile;
extern TString IniTargetSection;

// Creates (or opens) the key named by the section's "key" entry and applies every entry to it.
// 1 when the key cannot be named or created; otherwise the status of the walk.
int ApplyRegistrySection(const char* scriptFile, const char* section);
// Entry handler of a registry section; `context` points at the open reg::Key.
int ApplyRegistryEntry(const char* key, const char* value, void* context);

// Sets the targets from the section's "inifile" and "section" entries and writes every other
// entry there. 1 when a target cannot be expanded; otherwise the status of the walk.
int ApplyIniSection(const char* scriptFile, const char* section);
// Entry handler of an ini section; the context carries nothing.
int ApplyIniEntry(const char* key, const char* value, void* context);

// Back to the state at process start (tests).
void ResetIniTargets();
