// The undo of "key" and "value" records: a key goes only when nothing is left in it, a value
// only while it still holds what the install wrote.
#include <string.h>

#include "journal/record_format.h"
#include "journal/registry_values.h"
#include "journal/undo.h"
#include "journal/undo_text.h"
#include "notation/reg_path.h"
#include "platform/registry.h"
#include "platform/tstring.h"

namespace journal {
namespace {

// The value as it is now; static, so that the installer's frames stay small.
char g_current[kValueTextSize];

// Writes back an old content recorded as "-" (none: delete it) or "<type>:<hex data>".
bool PutBack(reg::Key key, const char* name, const char* old) {
  if (strcmp(old, "-") == 0) return reg::DeleteValue(key, name) == reg::kSuccess;
  uint32_t type = 0;
  const char* p = old;
  for (; *p >= '0' && *p <= '9'; ++p) type = type * 10 + static_cast<uint32_t>(*p - '0');
  TString bytes;
  return p != old && *p == ':' && ParseHexBytes(p + 1, &bytes) &&
         reg::SetValue(key, name, type, bytes.c_str(), static_cast<uint32_t>(bytes.size())) ==
             reg::kSuccess;
}

}  // namespace

void UndoRegistryKey(const Record& record, const UndoContext&) {
  const char* path = record.Field(0);
  reg::Key root;
  const char* subkey;
  reg::Key key;
  if (ParseRegRoot(path, &root, &subkey) != 0 || !*subkey ||
      reg::OpenKey(root, subkey, &key) != reg::kSuccess) {
    return;  // already gone
  }
  char name[kRegNameSize];
  bool empty = reg::EnumValue(key, 0, name, kRegNameSize) == reg::kNoMoreItems &&
               reg::EnumKey(key, 0, name, kRegNameSize) == reg::kNoMoreItems;
  reg::CloseKey(key);
  const char* why = "holds what the install did not write";
  if (empty) {
    if (reg::DeleteKey(root, subkey) == reg::kSuccess) return;
    why = "could not be deleted";
  }
  NoteLeft(why, path);
}

void UndoRegistryValue(const Record& record, const UndoContext&) {
  const char* keyPath = record.Field(0);
  const char* name = record.Field(1);
  const char* old = record.Field(4);
  reg::OwnedKey key;
  if (OpenRegKey(keyPath, key.Out()) != 0) return;  // the key, and the value with it, is gone
  ValueRead read = ReadValue(key.Get(), name, g_current, '\0');
  if (read == ValueRead::kMissing) return;
  const char* why = "could not be read back (too large or refused)";
  if (read == ValueRead::kRead) {
    why = "changed since the install";
    if (strcmp(g_current, record.Field(2)) == 0 &&
        strcmp(g_current + strlen(g_current) + 1, record.Field(3)) == 0) {
      why = "its earlier content could not be read at the install";
      if (strcmp(old, "?") != 0) {
        if (PutBack(key.Get(), name, old)) return;
        why = "could not be put back";
      }
    }
  }
  NoteLeft(why, Joined(keyPath, "\\", name));
}

}  // namespace journal
