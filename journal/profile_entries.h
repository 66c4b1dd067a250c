// Reading and writing one profile (INI) entry as the journal's "ini" records see it: a file
// name that is empty means WIN.INI, and an entry is present only when its section lists it (an
// entry that reads empty may be missing or empty).
#pragma once

#include "platform/tstring.h"

namespace journal {

// The path on disk of the profile `file` names: WIN.INI for an empty name, and a name without
// a directory in the Windows directory, as the profile functions take them.
TString ProfileFilePath(const char* file);

// Whether `entry` of `section` is present, with its text (as a read gives it) in `value`.
bool ReadProfileEntry(const char* file, const char* section, const char* entry, TString* value);

// Whether the section lists any entry.
bool SectionHasEntries(const char* file, const char* section);

// Writes (or, with a null value, deletes) the entry; with a null entry deletes the section.
bool WriteProfileEntry(const char* file, const char* section, const char* entry, const char* value);

// The text a read gives back after `written` was written: without the blanks around it and
// one pair of quotes enclosing all of it.
TString AsProfileReadsIt(const char* written);

// The text to write so that a read gives back exactly `text` (quoted when a read would change
// it).
TString ProfileTextFor(const char* text);

}  // namespace journal
