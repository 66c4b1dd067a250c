// The undo of "ini" records: an entry is put back only while it still reads what the install
// wrote; a section or file the install created goes once nothing is left in it.
#include <string.h>

#include "journal/profile_entries.h"
#include "journal/undo.h"
#include "platform/file_system.h"
#include "platform/tstring.h"

namespace journal {
namespace {

bool IsBlankText(const char* bytes, long size) {
  for (long i = 0; i < size; ++i) {
    char c = bytes[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Whether the file holds nothing but blanks (false when it cannot be read).
bool IsBlankFile(const char* path) {
  files::OwnedFile file(files::OpenForReading(path));
  if (!file.Get()) return false;
  char buffer[512];
  for (;;) {
    long got = files::ReadBytes(file.Get(), buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    if (!IsBlankText(buffer, got)) return false;
  }
}

// "file [section] entry" (or "file [section]" without an entry), for the transcript.
TString Describe(const char* file, const char* section, const char* entry) {
  TString where(*file ? file : "WIN.INI");
  where.append(" [");
  where.append(section);
  where.append(']');
  if (entry) {
    where.append(' ');
    where.append(entry);
  }
  return where;
}

}  // namespace

void UndoProfileEntry(const Record& record, const UndoContext&) {
  const char* file = record.Field(0);
  const char* section = record.Field(1);
  const char* entry = record.Field(2);
  const char* old = record.Field(4);
  const char* flags = record.Field(5);
  TString where = Describe(file, section, entry);
  TString current;
  if (!ReadProfileEntry(file, section, entry, &current)) return;  // already gone
  if (current != AsProfileReadsIt(record.Field(3))) {
    NoteLeft("changed since the install", where.c_str());
    return;
  }
  bool undone;
  if (strcmp(old, "-") == 0) {
    undone = WriteProfileEntry(file, section, entry, nullptr);
  } else if (old[0] == '=') {
    undone = WriteProfileEntry(file, section, entry, ProfileTextFor(old + 1).c_str());
  } else {
    undone = false;
  }
  if (!undone) {
    NoteLeft("could not be put back", where.c_str());
    return;
  }
  if (strchr(flags, 'S')) {
    if (SectionHasEntries(file, section)) {
      NoteLeft("still holds entries", Describe(file, section, nullptr).c_str());
    } else {
      WriteProfileEntry(file, section, nullptr, nullptr);
    }
  }
  if (strchr(flags, 'F')) {
    TString path = ProfileFilePath(file);
    if (!IsBlankFile(path.c_str())) {
      NoteLeft("still holds other text", path.c_str());
    } else if (!files::RemoveFile(path.c_str())) {
      NoteLeft("could not be deleted", path.c_str());
    }
  }
}

}  // namespace journal
