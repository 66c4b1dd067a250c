// The undo of the records of settings: a registry key goes only when nothing is left in it; a
// registry value or a profile entry is put back only while it still holds what the install
// wrote, and a section or profile file the install created goes once nothing is left in it; a
// font resource goes and windows are told (its entry in the font list is a value record).
#include <string.h>

#include "journal/file_placing.h"
#include "journal/profile_entries.h"
#include "journal/record_format.h"
#include "journal/registry_values.h"
#include "journal/undo.h"
#include "platform/file_system.h"
#include "platform/fonts.h"
#include "platform/registry.h"
#include "platform/tstring.h"
#include "regpath/reg_path.h"

namespace journal {
namespace {

// The texts the undo builds (transcript places such as "key\name" or "file [section] entry",
// quoted profile text), with room for a whole profile text and its quotes.
char g_joined[32768 + 8];

// The five texts one after the other, cut to fit; valid until the next call.
const char* Joined(const char* a, const char* b, const char* c, const char* d = "",
                   const char* e = "") {
  const char* parts[] = {a, b, c, d, e};
  size_t used = 0;
  for (const char* part : parts) {
    CopyTruncated(g_joined + used, sizeof g_joined - used, part);
    used += strlen(g_joined + used);
  }
  return g_joined;
}

// The first `count` fields of the record (one loop is smaller than a call per field).
void GetFields(const Record& record, const char** fields, size_t count) {
  for (size_t i = 0; i < count; ++i) fields[i] = record.Field(i);
}

// The value as it is now; static, so that the installer's frames stay small.
char g_current[kValueTextSize];

// Writes back an old content recorded as "-" (none: delete it) or "<type>:<hex data>".
bool PutBackValue(reg::Key key, const char* name, const char* old) {
  if (strcmp(old, "-") == 0) return reg::DeleteValue(key, name) == reg::kSuccess;
  uint32_t type = 0;
  const char* p = old;
  for (; *p >= '0' && *p <= '9'; ++p) type = type * 10 + static_cast<uint32_t>(*p - '0');
  TString bytes;
  return p != old && *p == ':' && ParseHexBytes(p + 1, &bytes) &&
         reg::SetValue(key, name, type, bytes.c_str(), static_cast<uint32_t>(bytes.size())) ==
             reg::kSuccess;
}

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
bool PutBackEntry(const char* file, const char* section, const char* entry, const char* old) {
  if (strcmp(old, "-") == 0) return WriteProfileEntry(file, section, entry, nullptr);
  if (old[0] != '=') return false;
  const char* text = old + 1;
  size_t length;
  if (AsProfileReadsIt(text, &length) != text || text[length]) text = Joined("\"", text, "\"");
  return WriteProfileEntry(file, section, entry, text);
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
  bool empty = IsEmptyKey(key);
  reg::CloseKey(key);
  const char* why = "holds what the install did not write";
  if (empty) {
    if (reg::DeleteKey(root, subkey) == reg::kSuccess) return;
    why = kNotDeleted;
  }
  NoteLeft(why, path);
}

void UndoRegistryValue(const Record& record, const UndoContext&) {
  const char* field[5];
  GetFields(record, field, 5);
  const char* keyPath = field[0];
  const char* name = field[1];
  const char* old = field[4];
  reg::OwnedKey key;
  if (OpenRegKey(keyPath, key.Out()) != 0) return;  // the key, and the value with it, is gone
  ValueRead read = ReadValue(key.Get(), name, g_current, '\0');
  if (read == ValueRead::kMissing) return;
  const char* why = "could not be read back (too large or refused)";
  if (read == ValueRead::kRead) {
    why = kChangedSinceInstall;
    if (strcmp(g_current, field[2]) == 0 &&
        strcmp(g_current + strlen(g_current) + 1, field[3]) == 0) {
      why = "its earlier content could not be read at the install";
      if (strcmp(old, "?") != 0) {
        if (PutBackValue(key.Get(), name, old)) return;
        why = kNotPutBack;
      }
    }
  }
  NoteLeft(why, Joined(keyPath, "\\", name));
}

void UndoProfileEntry(const Record& record, const UndoContext&) {
  const char* field[6];
  GetFields(record, field, 6);
  const char* file = field[0];
  const char* section = field[1];
  const char* entry = field[2];
  const char* flags = field[5];
  const char* shown = *file ? file : "WIN.INI";
  const char* current = ReadProfileEntry(file, section, entry);
  if (current) {
    size_t length;
    const char* written = AsProfileReadsIt(field[3], &length);
    const char* why = kChangedSinceInstall;
    if (strlen(current) == length && memcmp(current, written, length) == 0) {
      why = kNotPutBack;
      if (PutBackEntry(file, section, entry, field[4])) why = nullptr;
    }
    if (why) {
      NoteLeft(why, Joined(shown, " [", section, "] ", entry));
      return;
    }
  } else if (files::ReadAttributes(ProfileFilePath(file)) == files::kNoAttributes) {
    return;  // gone, and its file with it
  }
  // Also when the entry is gone already: a run killed while the profile functions rewrote the
  // file leaves it empty, and the section and file the install made still go.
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
      NoteLeft(kNotDeleted, path);
    }
  }
}

void UndoFont(const Record& record, const UndoContext&) {
  if (!fonts::Remove(record.Field(0))) return;  // not loaded (any more): nothing to announce
  fonts::BroadcastChange();
}

}  // namespace journal
