// Reading and writing one profile (INI) entry as the journal's "ini" records see it: a file
// name that is empty means WIN.INI, and an entry is present only when its section lists it (an
// entry that reads empty may be missing or empty).
#pragma once

#include <stddef.h>

namespace journal {

// The path on disk of the profile `file` names: WIN.INI for an empty name, and a name without
// a directory in the Windows directory, as the profile functions take them. Valid until the
// next call.
const char* ProfileFilePath(const char* file);

// The text of `entry` of `section` (as a read gives it), or null when the entry is not there.
// Valid until the next read.
const char* ReadProfileEntry(const char* file, const char* section, const char* entry);

// Whether the section lists any entry.
bool SectionHasEntries(const char* file, const char* section);

// Writes (or, with a null value, deletes) the entry; with a null entry deletes the section.
bool WriteProfileEntry(const char* file, const char* section, const char* entry, const char* value);

// The part of `written` a read gives back: without the blanks around it and one pair of quotes
// enclosing all of it. Returns where it starts and sets its length.
const char* AsProfileReadsIt(const char* written, size_t* length);

}  // namespace journal
