// The checks of the install journal's commands across the script: "journal" paths, and
// "rollback" or "shared" in a script that keeps no journal.
#pragma once

#include <string>

#include "check/context.h"
#include "check/text_checks.h"

namespace check {

// A "journal" value as written: one that can never name a file is an error.
void CheckJournalPath(Context& context, const std::string& value, const TextSite& site);
// A "rollback" or "shared" entry, judged once the whole script is read.
void NoteJournalCommand(Context& context, JournalUse::Kind kind, int line);
// Once every procedure is checked: what the journal commands do together.
void CheckJournalUses(Context& context);

}  // namespace check
