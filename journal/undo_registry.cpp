// The undo of "key" and "value" records: a key goes only when nothing is left in it, a value
// only while it still holds what the install wrote.
#include <string.h>

#include "journal/record_format.h"
#include "journal/registry_values.h"
#include "journal/undo.h"
#include "notation/reg_path.h"
#include "platform/registry.h"
#include "platform/tstring.h"

namespace journal {
namespace {

bool IsEmptyKey(reg::Key key) {
  char name[kRegNameSize];
  return reg::EnumValue(key, 0, name, kRegNameSize) == reg::kNoMoreItems &&
         reg::EnumKey(key, 0, name, kRegNameSize) == reg::kNoMoreItems;
}

// Writes back an old content recorded as "<type>:<hex data>".
bool RestoreOldValue(reg::Key key, const char* name, const char* old) {
  const char* colon = strchr(old, ':');
  if (!colon) return false;
  uint32_t type;
  TString bytes;
  if (!ParseDecimal(TString(old, static_cast<size_t>(colon - old)).c_str(), &type) ||
      !ParseHexBytes(colon + 1, &bytes)) {
    return false;
  }
  return reg::SetValue(key, name, type, bytes.c_str(), static_cast<uint32_t>(bytes.size())) ==
         reg::kSuccess;
}

}  // namespace

void UndoRegistryKey(const Record& record, const UndoContext&) {
  const char* path = record.Field(0);
  reg::Key root;
  const char* subkey;
  if (ParseRegRoot(path, &root, &subkey) != 0 || !*subkey) return;
  reg::OwnedKey key;
  if (reg::OpenKey(root, subkey, key.Out()) != reg::kSuccess) return;  // already gone
  bool empty = IsEmptyKey(key.Get());
  key.Reset();
  if (!empty) {
    NoteLeft("holds what the install did not write", path);
    return;
  }
  if (reg::DeleteKey(root, subkey) != reg::kSuccess) NoteLeft("could not be deleted", path);
}

void UndoRegistryValue(const Record& record, const UndoContext&) {
  const char* keyPath = record.Field(0);
  const char* name = record.Field(1);
  const char* old = record.Field(4);
  TString where(keyPath);
  where.append('\\');
  where.append(name);
  reg::OwnedKey key;
  if (OpenRegKey(keyPath, key.Out()) != 0) return;  // the key, and the value with it, is gone
  uint32_t type = 0;
  TString data;
  ValueRead read = ReadRegistryValue(key.Get(), name, &type, &data);
  if (read == ValueRead::kMissing) return;
  if (read == ValueRead::kUnreadable) {
    NoteLeft("could not be read back (too large or refused)", where.c_str());
    return;
  }
  uint32_t writtenType;
  if (!ParseDecimal(record.Field(2), &writtenType) || type != writtenType ||
      data != record.Field(3)) {
    NoteLeft("changed since the install", where.c_str());
    return;
  }
  bool undone;
  if (strcmp(old, "-") == 0) {
    undone = reg::DeleteValue(key.Get(), name) == reg::kSuccess;
  } else if (strcmp(old, "?") == 0) {
    NoteLeft("its earlier content could not be read at the install", where.c_str());
    return;
  } else {
    undone = RestoreOldValue(key.Get(), name, old);
  }
  if (!undone) NoteLeft("could not be put back", where.c_str());
}

}  // namespace journal
