#include "journal/file_placing.h"

#include <string.h>

#include "journal/journal.h"
#include "journal/record_format.h"
#include "platform/checksum.h"
#include "platform/file_system.h"
#include "platform/random.h"

namespace journal {

namespace {

constexpr size_t kRandomBytes = 8;

// `directory` of `path` (up to its last backslash, which is kept) + "~tlw" + random + `suffix`.
bool RandomNameBeside(const char* path, const char* suffix, char* out) {
  const char* slash = strrchr(path, '\\');
  size_t keep = slash ? static_cast<size_t>(slash - path) + 1 : 0;
  // One draw of the system's random numbers per process, then a count: asking the system for
  // every file cost more than the copy of a small file. The names stay unforeseeable to others.
  static char seed[2 * kRandomBytes + 1];
  static uint32_t counter = 0;
  if (!seed[0]) sys::RandomHexName(seed, kRandomBytes);
  char random[2 * kRandomBytes + 1];
  memcpy(random, seed, 8);
  FormatHex32(sys::Crc32(++counter, seed, sizeof seed), random + 8);
  size_t length = keep + 4 + strlen(random) + strlen(suffix);
  if (length >= sys::kMaxPath) return false;
  memcpy(out, path, keep);
  out[keep] = '\0';
  strcat(out, "~tlw");
  strcat(out, random);
  strcat(out, suffix);
  return true;
}

// The scratch directory of the current destination directory: temporaries and backups are
// made there, so that a new name is looked for in a small directory (Wine reads a whole
// directory to find that a name is not there in any letter case) and one rename puts each file
// in place. One at a time: made, recorded, for the first file of a directory, and removed when
// the files go to another directory or the run ends.
struct Scratch {
  char parent[sys::kMaxPath];  // the destination directory, with its last backslash
  char path[sys::kMaxPath];    // the scratch directory, with a last backslash
};
Scratch current;

bool ScratchFor(const char* destination, Scratch** scratch) {
  const char* slash = strrchr(destination, '\\');
  size_t keep = slash ? static_cast<size_t>(slash - destination) + 1 : 0;
  if (current.path[0] && strlen(current.parent) == keep &&
      memcmp(current.parent, destination, keep) == 0) {
    *scratch = &current;
    return true;
  }
  EndScratch();
  char path[sys::kMaxPath];
  if (keep >= sys::kMaxPath || !RandomNameBeside(destination, ".tmp", path) ||
      strlen(path) + 1 >= sys::kMaxPath)
    return false;
  const char* fields[] = {path};
  if (!Append("scratch", fields, 1) || !files::MakeDirectory(path)) return false;
  memcpy(current.parent, destination, keep);
  current.parent[keep] = '\0';
  strcpy(current.path, path);
  strcat(current.path, "\\");
  *scratch = &current;
  return true;
}

}  // namespace

void EndScratch() {
  if (current.path[0]) files::RemoveEmptyDirectory(current.path);
  current.path[0] = '\0';
}

bool ReadToEnd(FileHandle file, TString* text) {
  char buffer[4096];
  for (;;) {
    long got = files::ReadBytes(file, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    text->append(buffer, static_cast<size_t>(got));
  }
}

bool FileChecksum(const char* path, uint32_t* size, uint32_t* crc) {
  files::OwnedFile file(files::OpenForReading(path));
  if (!file) return false;
  static char buffer[16384];
  uint32_t total = 0;
  uint32_t sum = 0;
  for (;;) {
    long got = files::ReadBytes(file.Get(), buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) break;
    sum = sys::Crc32(sum, buffer, static_cast<size_t>(got));
    total += static_cast<uint32_t>(got);
  }
  *size = total;
  *crc = sum;
  return true;
}

Placement::~Placement() {
  if (temporary_[0]) files::RemoveFile(temporary_);
}

bool Placement::Begin(const char* destination) {
  // Recorded by full path: the uninstall runs from another current directory.
  Scratch* scratch = nullptr;
  if (!files::FullPathName(destination, destination_, sizeof destination_) ||
      !ScratchFor(destination_, &scratch) || !RandomNameBeside(scratch->path, ".tmp", temporary_))
    return false;
  return true;
}

Placement::Outcome Placement::Finish(const files::CopySum* written) {
  uint32_t size = written ? written->size : 0;
  uint32_t crc = written ? written->crc : 0;
  if (!written && !FileChecksum(temporary_, &size, &crc)) return Outcome::kFailed;
  char sizeText[11];
  char crcText[9];
  FormatDecimal(size, sizeText);
  FormatHex32(crc, crcText);

  // Most destinations are new: the record comes first and the rename tells. When a file is
  // there, the record is voided and the file goes aside as a backup.
  const char* fields[] = {destination_, sizeText, crcText, nullptr};
  if (!Append("file", fields, 3)) return Outcome::kFailed;
  if (files::MoveNew(temporary_, destination_)) {
    temporary_[0] = '\0';
    return Outcome::kPlaced;
  }
  if (!Append("void", fields, 1)) return Outcome::kFailed;
  uint32_t existing = files::ReadAttributes(destination_);
  if (existing == files::kNoAttributes || (existing & (files::kReadOnly | files::kDirectory)))
    return Outcome::kRefused;
  char backup[sys::kMaxPath];
  Scratch* scratch = nullptr;
  if (!ScratchFor(destination_, &scratch) || !RandomNameBeside(scratch->path, ".bak", backup))
    return Outcome::kRefused;
  const char* replaced[] = {destination_, backup, sizeText, crcText};
  if (!Append("replace", replaced, 4)) return Outcome::kFailed;
  // A file in use cannot be renamed: it is then not replaced, as without the journal.
  if (!files::MoveNew(destination_, backup)) return Outcome::kRefused;
  if (!files::MoveNew(temporary_, destination_)) {
    files::MoveNew(backup, destination_);
    return Outcome::kRefused;
  }
  temporary_[0] = '\0';
  return Outcome::kPlaced;
}

}  // namespace journal
