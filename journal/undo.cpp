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

UndoHandler UndoFor(const char* kind) {
  for (const KindUndo& row : kUndoTable)
    if (strcmp(row.kind, kind) == 0) return row.undo;
  return nullptr;
}

const char kChangedSinceInstall[] = "changed since the install";
const char kNotDeleted[] = "could not be deleted";
const char kNotPutBack[] = "could not be put back";

void NoteLeft(const char* why, const char* path) {
  TString note(why);
  note.append(": left ");
  note.append(path);
  TranscriptNote(note.c_str());
}

void UndoRecords(Record* records, size_t count, AfterRecords beforeDirectories, void* context) {
  // A "void" record says the "file" record of its path just before it was not carried out.
  for (size_t i = 0; i < count; ++i) {
    if (!(records[i].kind == "void")) continue;
    for (size_t j = i; j-- > 0;) {
      if (records[j].kind == "file" && EqualsNoCase(records[j].Field(0), records[i].Field(0))) {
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
  ScriptRemoval removal{IsJournalText(text.c_str(), text.size())};
  size_t count = 0;
  Record* records = ParseRecords(text.c_str(), end, begin, &count);
  UndoRecords(records, count, RemoveRunningScript, &removal);
  delete[] records;
  return 0;
}

}  // namespace journal
