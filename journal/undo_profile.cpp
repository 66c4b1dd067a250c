// The undo of "ini" records: an entry is put back only while it still reads what the install
// wrote; a section or file the install created goes once nothing is left in it.
#include <string.h>

#include "journal/file_placing.h"
#include "journal/profile_entries.h"
#include "journal/undo.h"
#include "journal/undo_text.h"
#include "platform/file_system.h"
#include "platform/tstring.h"

namespace journal {
namespace {

// Whether the file holds nothing but blanks (false when it cannot be read).
bool IsBlankFile(const char* path) {
  files::OwnedFile file(files::OpenForReading(path));
  TString text;
  if (!file.Get() || !ReadToEnd(file.Get(), &text)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!strchr(" \t\r\n", text[i]) || !text[i]) return false;
  }
  return true;
}

// Writes back an old content recorded as "-" (none: delete the entry) or "=" and its text,
// quoted when a read would change it.
bool PutBack(const char* file, const char* section, const char* entry, const char* old) {
  if (strcmp(old, "-") == 0) return WriteProfileEntry(file, section, entry, nullptr);
  if (old[0] != '=') return false;
  const char* text = old + 1;
  size_t length;
  if (AsProfileReadsIt(text, &length) != text || text[length]) text = Joined("\"", text, "\"");
  return WriteProfileEntry(file, section, entry, text);
}

}  // namespace

void UndoProfileEntry(const Record& record, const UndoContext&) {
  const char* file = record.Field(0);
  const char* section = record.Field(1);
  const char* entry = record.Field(2);
  const char* flags = record.Field(5);
  const char* shown = *file ? file : "WIN.INI";
  const char* current = ReadProfileEntry(file, section, entry);
  if (!current) return;  // already gone
  size_t length;
  const char* written = AsProfileReadsIt(record.Field(3), &length);
  const char* why = "changed since the install";
  if (strlen(current) == length && memcmp(current, written, length) == 0) {
    why = "could not be put back";
    if (PutBack(file, section, entry, record.Field(4))) why = nullptr;
  }
  if (why) {
    NoteLeft(why, Joined(shown, " [", section, "] ", entry));
    return;
  }
  if (strchr(flags, 'S')) {
    if (SectionHasEntries(file, section)) {
      NoteLeft("still holds entries", Joined(shown, " [", section, "]"));
    } else {
      WriteProfileEntry(file, section, nullptr, nullptr);
    }
  }
  if (strchr(flags, 'F')) {
    const char* path = ProfileFilePath(file);
    if (!IsBlankFile(path)) {
      NoteLeft("still holds other text", path);
    } else if (!files::RemoveFile(path)) {
      NoteLeft("could not be deleted", path);
    }
  }
}

}  // namespace journal
