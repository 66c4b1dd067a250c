// The install journal: once a script names its uninstall script with "journal", every change
// the run is about to make is appended to that file first (see record_format.h for a line's
// form). The file is itself an install script: its [main] runs "undo", which takes the records
// back newest first. Off until a script turns it on; every hook asks Active() first, so a
// script without "journal" runs exactly as before.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace journal {

bool Active();

// Appends one record before the change it describes. False when it could not be written: the
// caller then does not make the change (nothing may happen that the journal does not hold).
bool Append(const char* kind, const char* const* fields, size_t count);

// Whether this run's records hold a record of `kind` whose first field is `path` (letter case
// ignored), e.g. whether the run created a file.
bool RecordedThisRun(const char* kind, const char* path);

// Turning it on, in three steps, so that the directories made for the journal's own file are
// its first records: Begin names the file and keeps records in memory from then on; Open creates
// the file (or opens an earlier run's journal to append to) and writes them out; Abandon forgets
// them when the file cannot be made. Begin is false when the run already journals to another
// file (true for the same file: nothing to do, and Open is then not needed).
bool Begin(const char* path);
bool Open();
void Abandon();
// Whether this run journals into `path` already.
bool IsOpenAt(const char* path);
// "rollback": a failed run is taken back at its end.
void AskRollback();

// At the end of a run, given the start section's status: with rollback asked and the status
// not 0, takes back this run's records; otherwise removes the backups of replaced files. Then
// closes the journal. Harmless when no journal was opened.
void EndRun(int status);

// Back to "no journal" (tests and the host runner run many scripts in one process).
void Reset();

}  // namespace journal
