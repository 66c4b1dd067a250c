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

constexpr const char* kHeaderRest =
    "\r\n; Run it with tallow.exe, this file's path as its argument.\r\n"
    "[main]\r\nundo=changes\r\n\r\n[changes]\r\n";
constexpr size_t kRunIdBytes = 8;

struct State {
  TString path;
  files::OwnedFile file;
  bool begun = false;
  bool created = false;   // this run made the file
  bool broken = false;    // a write failed: nothing more may change
  bool rollback = false;  // a failed run is taken back
  uint32_t runStart = 0;  // where this run's records begin
  TString pending;        // records kept until the file exists
};

State& Journal() {
  static State state;
  return state;
}

bool SamePath(const char* a, const char* b) {
  size_t length = strlen(a);
  return length == strlen(b) && StartsWithNoCase(a, b, length);
}

// Reads the file from byte `offset` to its end into `text`.
bool ReadFrom(FileHandle file, uint32_t offset, TString* text) {
  text->clear();
  return files::SeekTo(file, offset) && ReadToEnd(file, text);
}

// An earlier run's journal is appended to; anything else of that name is never touched.
bool OpenExisting(State& state) {
  state.file.Reset(files::OpenForAppending(state.path.c_str(), false));
  if (!state.file) return false;
  TString text;
  if (!ReadFrom(state.file.Get(), 0, &text)) return false;
  size_t signature = strlen(kSignature);
  if (text.size() < signature || memcmp(text.c_str(), kSignature, signature) != 0) return false;
  // A run killed while writing leaves a line without its end: the next record starts afresh.
  if (text[text.size() - 1] != '\n' && !files::WriteBytes(state.file.Get(), "\r\n", 2))
    return false;
  return files::SizeOf(state.file.Get(), &state.runStart);
}

bool CreateNew(State& state) {
  state.file.Reset(files::OpenForAppending(state.path.c_str(), true));
  if (!state.file) return false;
  TString header(kSignature);
  header.append(kHeaderRest);
  state.created = true;
  state.runStart = static_cast<uint32_t>(header.size());
  return files::WriteBytes(state.file.Get(), header.c_str(), header.size());
}

// The backups of files this run replaced: kept until the run ends well, then removed, and with
// them the scratch directories that held them.
void RemoveBackups(const TString& records) {
  for (int pass = 0; pass < 2; ++pass) {
    size_t start = 0;
    while (start < records.size()) {
      size_t end = records.find('\n', start);
      if (end == TString::npos) break;
      Record record;
      if (ParseRecord(records.c_str() + start, end - start, &record)) {
        if (pass == 0 && record.kind == "replace") files::RemoveFile(record.Field(1));
        if (pass == 1 && record.kind == "scratch") files::RemoveEmptyDirectory(record.Field(0));
      }
      start = end + 1;
    }
  }
}

void RemoveOwnRecords(void* context) {
  State& state = *static_cast<State*>(context);
  if (state.created) {
    state.file.Reset();
    files::RemoveFile(state.path.c_str());
  } else {
    files::TruncateAt(state.file.Get(), state.runStart);
  }
}

}  // namespace

bool Active() {
  return Journal().begun;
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
  State& state = Journal();
  if (!state.begun) return false;
  TString text;
  if (state.file) {
    if (!ReadFrom(state.file.Get(), state.runStart, &text)) return false;
  } else {
    text = state.pending;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == TString::npos) end = text.size();
    Record record;
    if (ParseRecord(text.c_str() + start, end - start, &record) && record.kind == kind &&
        SamePath(record.Field(0), path))
      return true;
    start = end + 1;
  }
  return false;
}

bool Begin(const char* path) {
  State& state = Journal();
  if (state.begun) return SamePath(state.path.c_str(), path);
  state.path = path;
  state.pending.clear();
  state.begun = true;
  return true;
}

bool Open() {
  State& state = Journal();
  if (!state.begun) return false;
  if (state.file) return true;
  uint32_t attributes = files::ReadAttributes(state.path.c_str());
  bool opened = attributes == files::kNoAttributes ? CreateNew(state) : OpenExisting(state);
  char id[2 * kRunIdBytes + 1];
  sys::RandomHexName(id, kRunIdBytes);
  const char* fields[] = {id};
  TString first = FormatRecord("run", fields, 1);
  first.append(state.pending);
  if (!opened || !files::WriteBytes(state.file.Get(), first.c_str(), first.size())) {
    if (state.created) {
      state.file.Reset();
      files::RemoveFile(state.path.c_str());
    }
    Abandon();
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
  return state.begun && SamePath(state.path.c_str(), path);
}

void AskRollback() {
  Journal().rollback = true;
}

void EndRun(int status) {
  State& state = Journal();
  EndScratch();
  if (!state.file) {
    Reset();
    return;
  }
  TString records;
  bool read = ReadFrom(state.file.Get(), state.runStart, &records);
  if (status != 0 && state.rollback) {
    TranscriptNote("the run failed: taking back what it changed");
    if (read) {
      // The journal itself goes with the run that made it, before its directories are tried a
      // last time; a journal of earlier runs is cut back to what they wrote.
      UndoJournalText(records.c_str(), records.size(), 0, RemoveOwnRecords, &state);
    }
  } else if (read) {
    RemoveBackups(records);
  }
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
