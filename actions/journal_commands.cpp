#include "actions/journal_commands.h"

#include "actions/file_copy.h"
#include "journal/journal.h"
#include "platform/tstring.h"
#include "script/expansion.h"
#include "script/transcript.h"

namespace {

// MakePath's mode for a path that names a file.
constexpr int kFileMode = 1;

}  // namespace

int CommandJournal(const char* value) {
  TString path(value);
  if (ExpandFull(path) != 0) return 1;
  if (journal::IsOpenAt(path.c_str())) return 0;
  if (!journal::Begin(path.c_str())) return 1;
  // The directories made for the journal are its first records, written with the file.
  if (MakePath(path.c_str(), kFileMode) != 0 || !journal::Open()) {
    journal::Abandon();
    TranscriptNote("the journal file could not be made, or the file there is not a journal");
    return 1;
  }
  return 0;
}

int CommandRollback() {
  journal::AskRollback();
  return 0;
}
