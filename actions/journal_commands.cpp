#include "actions/journal_commands.h"

#include "actions/file_copy.h"
#include "journal/journal.h"
#include "platform/tstring.h"
#include "script/transcript.h"

namespace {

// MakePath's mode for a path that names a file.
constexpr int kFileMode = 1;

}  // namespace

int CommandJournal(const char* path) {
  if (journal::IsOpenAt(path)) return 0;
  if (!journal::Begin(path)) return 1;
  // The directories made for the journal are its first records, written with the file.
  if (MakePath(path, kFileMode) != 0 || !journal::Open()) {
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
