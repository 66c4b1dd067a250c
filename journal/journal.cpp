#include "journal/journal.h"

#include <string.h>

#include "journal/file_placing.h"
#include "journal/record_format.h"
#include "journal/undo.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/tstring.h"
#include "script/transcript.h"

namespace journal {

namespace {

constexpr size_t kRunIdBytes = 8;

struct State {
  TString path;
  files::OwnedFile file;
  bool begun;
  bool created;       // this run made the file
  bool broken;        // a write failed: nothing more may change
  bool rollback;      // a failed run is taken back
  uint32_t runStart;  // where this run's records begin
  TString pending;    // records kept until the file exists
};
State journalState;

// Reached through this call rather than by name: each use is then a short offset from one
// register, not an absolute address the loader must relocate.
__attribute__((noinline)) State& Journal() {
  return journalState;
}

// Reads the journal from byte `offset` to its end (which leaves the position there for the
// next record).
bool ReadFrom(uint32_t offset, TString* text) {
  State& state = Journal();
  return files::SeekTo(state.file.Get(), offset) && ReadToEnd(state.file.Get(), text);
}

// Each record of this run, oldest first, in an array of new[].
Record* RunRecords(size_t* count) {
  State& state = Journal();
  TString text(state.pending);
  *count = 0;
  if (state.file && !ReadFrom(state.runStart, &text)) return nullptr;
  return ParseRecords(text.c_str(), text.size(), 0, count);
}

void RemoveOwnRecords(void*) {
  State& state = Journal();
  // The journal goes with the run that made it; a journal of earlier runs is cut back to them.
  if (state.created) {
    state.file.Reset();
    files::RemoveFile(state.path.c_str());
  } else {
    files::TruncateAt(state.file.Get(), state.runStart);
  }
}

}  // namespace

bool Active() {
  State& state = Journal();
  return state.begun;
}

bool Append(const char* kind, const char* const* fields, size_t count) {
  State& state = Journal();
  if (!state.begun || state.broken) return false;
  TString line = FormatRecord(kind, fields, count);
  if (!state.file) {
    state.pending.append(line);
    return true;
  }
  if (files::WriteBytes(state.file.Get(), line.c_str(), line.size())) return true;
  // A change the journal cannot hold is not made, and neither is any after it.
  state.broken = true;
  TranscriptNote("the journal could not be written: no further change is made");
  return false;
}

bool RecordedThisRun(const char* kind, const char* path) {
  size_t count = 0;
  Record* records = RunRecords(&count);
  bool found = UndoContext(records, count).Names(kind, path);
  delete[] records;
  return found;
}

bool Begin(const char* path) {
  State& state = Journal();
  if (state.begun) return EqualsNoCase(state.path.c_str(), path);
  state.path = path;
  state.pending.clear();
  state.begun = true;
  return true;
}

bool Open() {
  State& state = Journal();
  if (!state.begun) return false;
  if (state.file) return true;
  // An earlier run's journal is appended to; anything else of that name is never touched.
  state.created = files::ReadAttributes(state.path.c_str()) == files::kNoAttributes;
  state.file.Reset(files::OpenForAppending(state.path.c_str(), state.created));
  TString text;
  if (state.created) text = kJournalHead;
  char id[2 * kRunIdBytes + 1];
  sys::RandomHexName(id, kRunIdBytes);
  const char* fields[] = {id};
  bool opened = state.file &&
                (state.created || (ReadFrom(0, &text) && IsJournalText(text.c_str(), text.size())));
  // A run killed while writing leaves a line without its end: the next record starts afresh.
  if (opened && !state.created && text[text.size() - 1] != '\n' &&
      !files::WriteBytes(state.file.Get(), "\r\n", 2))
    opened = false;
  if (!state.created) text.clear();
  opened = opened && files::SizeOf(state.file.Get(), &state.runStart);
  state.runStart += static_cast<uint32_t>(text.size());
  text.append(FormatRecord("run", fields, 1));
  text.append(state.pending);
  if (!opened || !files::WriteBytes(state.file.Get(), text.c_str(), text.size())) {
    if (state.created && state.file) RemoveOwnRecords(nullptr);
    Reset();
    return false;
  }
  state.pending.clear();
  return true;
}

void Abandon() {
  Reset();
}

bool IsOpenAt(const char* path) {
  State& state = Journal();
  return state.begun && EqualsNoCase(state.path.c_str(), path);
}

void AskRollback() {
  State& state = Journal();
  state.rollback = true;
}

void EndRun(int status) {
  State& state = Journal();
  EndScratch();
  size_t count = 0;
  Record* records = state.file ? RunRecords(&count) : nullptr;
  if (records && status != 0 && state.rollback) {
    TranscriptNote("the run failed: taking back what it changed");
    UndoRecords(records, count, RemoveOwnRecords, nullptr);
  } else {
    // The backups of files this run replaced are kept until it ends well, and with them the
    // scratch directories that held them (older records: the backups go first).
    for (size_t i = count; i-- > 0;) {
      if (records[i].kind == "replace") files::RemoveFile(records[i].Field(1));
      if (records[i].kind == "scratch") files::RemoveEmptyDirectory(records[i].Field(0));
    }
  }
  delete[] records;
  Reset();
}

void Reset() {
  State& state = Journal();
  state.file.Reset();
  state.path.clear();
  state.pending.clear();
  state.begun = state.created = state.broken = state.rollback = false;
  state.runStart = 0;
}

}  // namespace journal
