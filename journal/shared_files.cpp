// "shared": the system's count of products that use a file, kept as a REG_DWORD named by the
// file's path, and its undo.
#include <stdint.h>

#include "journal/file_placing.h"
#include "journal/journal.h"
#include "journal/record_format.h"
#include "journal/registry_records.h"
#include "journal/undo.h"
#include "notation/reg_path.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/tstring.h"
#include "script/expansion.h"

namespace journal {
namespace {

constexpr const char* kSharedCountsKey =
    "LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The count of `path`; false when there is none (or it is no 4-byte number).
bool ReadCount(reg::Key key, const char* path, uint32_t* count) {
  unsigned char bytes[4];
  uint32_t type = 0;
  uint32_t size = sizeof bytes;
  if (reg::QueryValue(key, path, &type, bytes, &size) != reg::kSuccess || type != reg::kTypeDword ||
      size != sizeof bytes) {
    return false;
  }
  *count = 0;
  for (size_t i = 0; i < sizeof bytes; ++i) *count |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return true;
}

bool WriteCount(reg::Key key, const char* path, uint32_t count) {
  unsigned char bytes[4];
  for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(count >> (8 * i));
  return reg::SetValue(key, path, reg::kTypeDword, bytes, sizeof bytes) == reg::kSuccess;
}

// A file that is there and that this run did not create belongs to an earlier install too.
// Without a journal nothing tells a file this run copied from an older one, so any file that is
// there counts as older: its count then never drops to 0 while another product may use it.
bool HadEarlierOwner(const char* path) {
  return files::ReadAttributes(path) != files::kNoAttributes && !RecordedThisRun("file", path);
}

// Whether the file still has the size and CRC its "file" record gave it.
bool StillAsPlaced(const char* path, const Record& placed) {
  uint32_t size;
  uint32_t crc;
  uint32_t actualSize;
  uint32_t actualCrc;
  return ParseDecimal(placed.Field(1), &size) && ParseHex32(placed.Field(2), &crc) &&
         FileChecksum(path, &actualSize, &actualCrc) && actualSize == size && actualCrc == crc;
}

}  // namespace

int CommandShared(const char* value) {
  TString expanded(value);
  if (ExpandFull(expanded) != 0) return 1;
  // Counted by full path, as other installers name it and as the journal's file records do; a
  // path too long for that is counted as written.
  char full[sys::kMaxPath];
  TString path(files::FullPathName(expanded.c_str(), full, sizeof full) ? full : expanded.c_str());
  if (!RecordKeyCreation(kSharedCountsKey)) return 1;
  reg::OwnedKey key;
  if (CreateRegKey(kSharedCountsKey, key.Out()) != 0) return 0;
  uint32_t count = 0;
  bool counted = ReadCount(key.Get(), path.c_str(), &count);
  bool earlierOwner = !counted && HadEarlierOwner(path.c_str());
  if (Active()) {
    const char* fields[] = {path.c_str(), earlierOwner ? "1" : "0"};
    if (!Append("shared", fields, 2)) return 1;
  }
  if (earlierOwner) count = 1;
  WriteCount(key.Get(), path.c_str(), count + 1);
  return 0;
}

void UndoSharedFile(const Record& record, const UndoContext& context) {
  const char* path = record.Field(0);
  reg::OwnedKey key;
  if (OpenRegKey(kSharedCountsKey, key.Out()) != 0) return;
  uint32_t count;
  if (!ReadCount(key.Get(), path, &count)) return;  // no count left to take back
  if (count > 1) {
    WriteCount(key.Get(), path, count - 1);
    return;
  }
  reg::DeleteValue(key.Get(), path);
  // Only a file this journal created goes with its last count, and only as it was placed.
  const Record* placed = context.Find("file", path);
  if (!placed || files::ReadAttributes(path) == files::kNoAttributes) return;
  if (!StillAsPlaced(path, *placed)) {
    NoteLeft("changed since the install", path);
    return;
  }
  if (!files::RemoveFile(path)) NoteLeft("could not be deleted", path);
}

}  // namespace journal
