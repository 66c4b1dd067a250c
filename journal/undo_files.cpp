// Taking back directories and files.
#include <string.h>

#include "journal/file_placing.h"
#include "journal/undo.h"
#include "platform/facts.h"
#include "platform/file_system.h"
#include "platform/random.h"

namespace journal {

namespace {

bool StillAsInstalled(const char* path, const char* sizeText, const char* crcText) {
  uint32_t size = 0;
  uint32_t crc = 0;
  uint32_t expectedSize = 0;
  uint32_t expectedCrc = 0;
  return ParseDecimal(sizeText, &expectedSize) && ParseHex32(crcText, &expectedCrc) &&
         FileChecksum(path, &size, &crc) && size == expectedSize && crc == expectedCrc;
}

bool IsRunningProgram(const char* path) {
  char module[sys::kMaxPath];
  if (!sys::GetModulePath(module, sizeof module)) return false;
  size_t length = strlen(module);
  return length == strlen(path) && StartsWithNoCase(module, path, length);
}

// The uninstalling tallow.exe may be the one the install put in place: a running program's
// image cannot be deleted on Windows, but it can be renamed. It leaves the product's folder for
// the temporary folder and goes from there at the next start.
bool MoveAsideRunningProgram(const char* path) {
  char aside[sys::kMaxPath];
  if (!sys::GetTempDir(aside, sizeof aside)) return files::DeleteAtRestart(path);
  char random[17];
  sys::RandomHexName(random, 8);
  if (strlen(aside) + 4 + strlen(random) + 4 >= sizeof aside) return false;
  strcat(aside, "~tlw");
  strcat(aside, random);
  strcat(aside, ".exe");
  if (!files::MoveNew(path, aside)) return files::DeleteAtRestart(path);
  files::DeleteAtRestart(aside);
  return true;
}

}  // namespace

void UndoDirectory(const Record& record, const UndoContext&) {
  // Only when empty: whatever someone put there since stays, and so does the directory.
  files::RemoveEmptyDirectory(record.Field(0));
}

void UndoScratch(const Record& record, const UndoContext&) {
  // A directory of tallow's own making, its name random: what it holds under tallow's own names
  // are temporaries and backups of the run (the backups were put back by newer records).
  char pattern[sys::kMaxPath];
  size_t length = strlen(record.Field(0));
  if (length + 7 >= sizeof pattern) return;
  memcpy(pattern, record.Field(0), length);
  memcpy(pattern + length, "\\~tlw*", 7);
  files::FindEntry entry;
  files::OwnedFind search(files::FindFirstEntry(pattern, &entry));
  if (search) {
    do {
      char path[sys::kMaxPath];
      if (entry.attributes & files::kDirectory || length + 1 + strlen(entry.name) >= sizeof path)
        continue;
      memcpy(path, pattern, length + 1);
      strcpy(path + length + 1, entry.name);
      files::RemoveFile(path);
    } while (files::FindNextEntry(search.Get(), &entry));
  }
  search.Reset();
  files::RemoveEmptyDirectory(record.Field(0));
}

void UndoNewFile(const Record& record, const UndoContext& context) {
  const char* path = record.Field(0);
  // A shared file goes only when its count falls to zero: its own record decides.
  if (context.Names("shared", path)) return;
  uint32_t attributes = files::ReadAttributes(path);
  if (attributes == files::kNoAttributes) return;
  if ((attributes & files::kDirectory) ||
      !StillAsInstalled(path, record.Field(1), record.Field(2))) {
    NoteLeft(kChangedSinceInstall, path);
    return;
  }
  if (files::RemoveFile(path)) return;
  if (IsRunningProgram(path) && MoveAsideRunningProgram(path)) return;
  NoteLeft(kNotDeleted, path);
}

void UndoReplacedFile(const Record& record, const UndoContext&) {
  const char* path = record.Field(0);
  const char* backup = record.Field(1);
  // Without its backup (removed when the run ended well) the file is the product's: it was
  // there before the install and stays.
  if (files::ReadAttributes(backup) == files::kNoAttributes) return;
  if (files::ReadAttributes(path) == files::kNoAttributes) {
    if (!files::MoveNew(backup, path)) NoteLeft(kNotPutBack, backup);
    return;
  }
  if (!StillAsInstalled(path, record.Field(2), record.Field(3))) {
    NoteLeft(kChangedSinceInstall, path);
    NoteLeft("the file it replaced is kept", backup);
    return;
  }
  if (!files::MoveReplacing(backup, path)) NoteLeft(kNotPutBack, backup);
}

}  // namespace journal
