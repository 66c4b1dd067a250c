// "shared": the system's count of products that use a file, kept as a REG_DWORD named by the
// file's path, and its undo.
#include <stdint.h>
#include <string.h>

#include "journal/journal.h"
#include "journal/registry_records.h"
#include "journal/undo.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/tstring.h"
#include "regpath/reg_path.h"

namespace journal {
namespace {

constexpr const char* kSharedCountsKey =
    "LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The count of `path`; false when there is none (or it is no 4-byte number). Windows keeps a
// REG_DWORD little-endian, as the processor does.
bool ReadCount(reg::Key key, const char* path, uint32_t* count) {
  uint32_t type = 0;
  uint32_t size = sizeof *count;
  bool read = reg::QueryValue(key, path, &type, count, &size) == reg::kSuccess &&
              type == reg::kTypeDword && size == sizeof *count;
  if (!read) *count = 0;
  return read;
}

void WriteCount(reg::Key key, const char* path, uint32_t count) {
  reg::SetValue(key, path, reg::kTypeDword, &count, sizeof count);
}

}  // namespace

int CommandShared(const char* value) {
  // Counted by full path, as other installers name it and as the journal's file records do; a
  // path too long for that is counted as written.
  char full[sys::kMaxPath];
  const char* path = files::FullPathName(value, full, sizeof full) ? full : value;
  if (!RecordKeyCreation(kSharedCountsKey)) return 1;
  reg::OwnedKey key;
  if (CreateRegKey(kSharedCountsKey, key.Out()) != 0) return 0;
  uint32_t count;
  bool counted = ReadCount(key.Get(), path, &count);
  // A file that is there and that this run did not create belongs to an earlier install too.
  // Without a journal nothing tells a file this run copied from an older one, so any file that
  // is there counts as older: its count then never drops to 0 while another product may use it.
  bool earlierOwner = !counted && files::ReadAttributes(path) != files::kNoAttributes &&
                      !RecordedThisRun("file", path);
  if (Active()) {
    const char* fields[] = {path, earlierOwner ? "1" : "0"};
    if (!Append("shared", fields, 2)) return 1;
  }
  if (earlierOwner) count = 1;
  WriteCount(key.Get(), path, count + 1);
  return 0;
}

const Record* UndoContext::Find(const char* kind, const char* path) const {
  for (size_t i = count_; i-- > 0;) {
    const Record& record = records_[i];
    if (strcmp(record.kind.c_str(), kind) == 0 && EqualsNoCase(record.Field(0), path))
      return &record;
  }
  return nullptr;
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
  // Only a file this journal created goes with its last count, and only as it was placed: its
  // "file" record is taken back now, out of sight of this record.
  const Record* placed = context.Find("file", path);
  if (placed) UndoNewFile(*placed, UndoContext(nullptr, 0));
}

}  // namespace journal
