#include "journal/file_placing.h"

#include <string.h>

#include "journal/journal.h"
#include "journal/record_format.h"
#include "platform/file_system.h"
#include "platform/random.h"

namespace journal {

namespace {

constexpr size_t kRandomBytes = 8;

// `directory` of `path` (up to its last backslash, which is kept) + "~tlw" + random + `suffix`.
bool RandomNameBeside(const char* path, const char* suffix, char* out) {
  const char* slash = strrchr(path, '\\');
  size_t keep = slash ? static_cast<size_t>(slash - path) + 1 : 0;
  char random[2 * kRandomBytes + 1];
  sys::RandomHexName(random, kRandomBytes);
  size_t length = keep + 4 + strlen(random) + strlen(suffix);
  if (length >= sys::kMaxPath) return false;
  memcpy(out, path, keep);
  out[keep] = '\0';
  strcat(out, "~tlw");
  strcat(out, random);
  strcat(out, suffix);
  return true;
}

}  // namespace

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
    sum = Crc32(sum, buffer, static_cast<size_t>(got));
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
  if (!files::FullPathName(destination, destination_, sizeof destination_)) return false;
  char name[sys::kMaxPath];
  if (!RandomNameBeside(destination_, ".tmp", name)) return false;
  const char* fields[] = {name};
  if (!Append("tmp", fields, 1) || !files::CreateNewFile(name)) return false;
  strcpy(temporary_, name);
  return true;
}

Placement::Outcome Placement::Finish() {
  uint32_t size = 0;
  uint32_t crc = 0;
  if (!FileChecksum(temporary_, &size, &crc)) return Outcome::kFailed;
  char sizeText[11];
  char crcText[9];
  FormatDecimal(size, sizeText);
  FormatHex32(crc, crcText);

  uint32_t existing = files::ReadAttributes(destination_);
  if (existing == files::kNoAttributes) {
    const char* fields[] = {destination_, sizeText, crcText};
    if (!Append("file", fields, 3)) return Outcome::kFailed;
    if (!files::MoveNew(temporary_, destination_)) return Outcome::kRefused;
  } else {
    if (existing & (files::kReadOnly | files::kDirectory)) return Outcome::kRefused;
    char backup[sys::kMaxPath];
    if (!RandomNameBeside(destination_, ".bak", backup)) return Outcome::kRefused;
    const char* fields[] = {destination_, backup, sizeText, crcText};
    if (!Append("replace", fields, 4)) return Outcome::kFailed;
    // A file in use cannot be renamed: it is then not replaced, as without the journal.
    if (!files::MoveNew(destination_, backup)) return Outcome::kRefused;
    if (!files::MoveNew(temporary_, destination_)) {
      files::MoveNew(backup, destination_);
      return Outcome::kRefused;
    }
  }
  temporary_[0] = '\0';
  return Outcome::kPlaced;
}

}  // namespace journal
