#include "journal/undo.h"

#include <string.h>

#include "journal/file_placing.h"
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
    {"dir", UndoDirectory},     {"scratch", UndoScratch},
    {"file", UndoNewFile},      {"replace", UndoReplacedFile},
    {"group", UndoGroup},       {"item", UndoGroupItem},
    {"key", UndoRegistryKey},   {"value", UndoRegistryValue},
    {"ini", UndoProfileEntry},  {"font", UndoFont},
    {"shared", UndoSharedFile},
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

// The byte range of the lines of section `name`, as the journal writes it: from after its
// header line "[name]" to the next line that begins with "[".
bool FindSection(const TString& text, const char* name, size_t* begin, size_t* end) {
  size_t length = strlen(name);
  const char* all = text.c_str();
  bool inside = false;
  for (size_t start = 0; start < text.size();) {
    size_t lineEnd = text.find('\n', start);
    if (lineEnd == TString::npos) lineEnd = text.size();
    if (all[start] == '[') {
      if (inside) {
        *end = start;
        return true;
      }
      inside = start + length + 2 <= lineEnd && StartsWithNoCase(all + start + 1, name, length) &&
               all[start + length + 1] == ']';
      *begin = lineEnd + 1;
    }
    start = lineEnd + 1;
  }
  *end = text.size();
  return inside && *begin <= *end;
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
  // A "void" record says the "file" record of its path just before it was not carried out.
  for (size_t i = 0; i < count; ++i) {
    if (!(records[i].kind == "void")) continue;
    for (size_t j = i; j-- > 0;) {
      if (records[j].kind == "file" && SamePath(records[j].Field(0), records[i].Field(0))) {
        records[j].kind.clear();
        break;
      }
    }
  }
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
  files::OwnedFile script(files::OpenForReading(ScriptPath.c_str()));
  if (!script || !ReadToEnd(script.Get(), &text) || !FindSection(text, section, &begin, &end))
    return 0;
  // Closed before the undo: Windows deletes no file that is open, and the script goes at its end.
  script.Reset();
  size_t signature = strlen(kSignature);
  ScriptRemoval removal{text.size() >= signature &&
                        memcmp(text.c_str(), kSignature, signature) == 0};
  UndoJournalText(text.c_str(), end, begin, RemoveRunningScript, &removal);
  return 0;
}

}  // namespace journal
