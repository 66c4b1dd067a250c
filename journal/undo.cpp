#include "journal/undo.h"

#include <string.h>

#include "platform/file_system.h"
#include "platform/tstring.h"
#include "script/script_state.h"
#include "script/transcript.h"

namespace journal {

namespace {

struct KindUndo {
  const char* kind;
  UndoHandler undo;
};

const KindUndo kUndoTable[] = {
    {"dir", UndoDirectory},        {"tmp", UndoTemporary}, {"file", UndoNewFile},
    {"replace", UndoReplacedFile}, {"group", UndoGroup},   {"item", UndoGroupItem},
};

bool SamePath(const char* a, const char* b) {
  size_t length = strlen(a);
  return length == strlen(b) && StartsWithNoCase(a, b, length);
}

// The whole record lines of `text` from `offset` on, oldest first.
Record* ParseRecords(const char* text, size_t size, size_t offset, size_t* count) {
  size_t lines = 0;
  for (size_t i = offset; i < size; ++i)
    if (text[i] == '\n') ++lines;
  *count = 0;
  if (lines == 0) return nullptr;
  Record* records = new Record[lines];
  size_t start = offset;
  for (size_t i = offset; i < size; ++i) {
    if (text[i] != '\n') continue;
    if (ParseRecord(text + start, i - start, &records[*count])) ++*count;
    start = i + 1;
  }
  // A last line without its end is what a killed run leaves: never taken as a record.
  return records;
}

// Reads the whole running script.
bool ReadScript(TString* text) {
  files::OwnedFile file(files::OpenForReading(ScriptPath.c_str()));
  if (!file) return false;
  char buffer[4096];
  for (;;) {
    long got = files::ReadBytes(file.Get(), buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    text->append(buffer, static_cast<size_t>(got));
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The byte range of the lines of section `name`: after its header to the next header.
bool FindSection(const TString& text, const char* name, size_t* begin, size_t* end) {
  size_t length = strlen(name);
  bool inside = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t lineEnd = text.find('\n', start);
    if (lineEnd == TString::npos) lineEnd = text.size();
    size_t p = start;
    while (p < lineEnd && IsBlank(text[p])) ++p;
    if (p < lineEnd && text[p] == '[') {
      if (inside) {
        *end = start;
        return true;
      }
      size_t q = p + 1;
      while (q < lineEnd && IsBlank(text[q])) ++q;
      size_t close = text.find(']', q);
      if (close != TString::npos && close < lineEnd) {
        size_t nameEnd = close;
        while (nameEnd > q && IsBlank(text[nameEnd - 1])) --nameEnd;
        if (nameEnd - q == length && StartsWithNoCase(text.c_str() + q, name, length)) {
          inside = true;
          *begin = lineEnd < text.size() ? lineEnd + 1 : lineEnd;
        }
      }
    }
    start = lineEnd + 1;
  }
  if (!inside) return false;
  *end = text.size();
  return true;
}

struct ScriptRemoval {
  bool isJournal;
};

void RemoveRunningScript(void* context) {
  if (static_cast<ScriptRemoval*>(context)->isJournal) files::RemoveFile(ScriptPath.c_str());
}

}  // namespace

bool UndoContext::Names(const char* kind, const char* path) const {
  for (size_t i = 0; i < count_; ++i)
    if (records_[i].kind == kind && SamePath(records_[i].Field(0), path)) return true;
  return false;
}

UndoHandler UndoFor(const char* kind) {
  for (const KindUndo& row : kUndoTable)
    if (strcmp(row.kind, kind) == 0) return row.undo;
  return nullptr;
}

void NoteLeft(const char* why, const char* path) {
  TString note(why);
  note.append(": left ");
  note.append(path);
  TranscriptNote(note.c_str());
}

void UndoJournalText(const char* text, size_t size, size_t offset, AfterRecords beforeDirectories,
                     void* context) {
  size_t count = 0;
  Record* records = ParseRecords(text, size, offset, &count);
  UndoContext all(records, count);
  for (size_t i = count; i-- > 0;) {
    UndoHandler undo = UndoFor(records[i].kind.c_str());
    if (undo) undo(records[i], all);
  }
  beforeDirectories(context);
  for (size_t i = count; i-- > 0;)
    if (records[i].kind == "dir") files::RemoveEmptyDirectory(records[i].Field(0));
  delete[] records;
}

int CommandUndo(const char* section) {
  TString text;
  size_t begin = 0;
  size_t end = 0;
  if (!ReadScript(&text) || !FindSection(text, section, &begin, &end)) return 0;
  size_t signature = strlen(kSignature);
  ScriptRemoval removal{text.size() >= signature &&
                        memcmp(text.c_str(), kSignature, signature) == 0};
  UndoJournalText(text.c_str(), end, begin, RemoveRunningScript, &removal);
  return 0;
}

}  // namespace journal
