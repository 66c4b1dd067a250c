// Taking journal records back, newest first: the "undo" command of an uninstall script, and
// the rollback of a failed run. Each kind of record has its own undo; a record of a kind this
// build does not know is passed over.
#pragma once

#include <stddef.h>

#include "journal/record_format.h"

namespace journal {

// What one record's undo may ask about the others.
class UndoContext {
 public:
  UndoContext(const Record* records, size_t count) : records_(records), count_(count) {}
  // Whether any record of `kind` has `path` as its first field (letter case ignored).
  bool Names(const char* kind, const char* path) const { return Find(kind, path) != nullptr; }
  // The newest record of `kind` whose first field is `path` (letter case ignored), or null.
  const Record* Find(const char* kind, const char* path) const;

 private:
  const Record* records_;
  size_t count_;
};

using UndoHandler = void (*)(const Record& record, const UndoContext& context);

// The undo of `kind`, null for a kind without one ("run", "launch", unknown kinds).
UndoHandler UndoFor(const char* kind);

// Takes back `records` (oldest first), newest first; then calls `beforeDirectories` (which
// removes the journal itself) and tries the directories once more, newest first, since the
// journal's own file kept its directory from going. The records may be changed.
using AfterRecords = void (*)(void* context);
void UndoRecords(Record* records, size_t count, AfterRecords beforeDirectories, void* context);

// "undo": takes back the records of `section` in the running script, then deletes the script
// when it is a journal. Always 0.
int CommandUndo(const char* section);

// Says in the transcript why something was left where it was.
void NoteLeft(const char* why, const char* path);
// The reasons more than one kind of record gives, kept once in the installer.
extern const char kChangedSinceInstall[];
extern const char kNotDeleted[];
extern const char kNotPutBack[];

// The undo of each kind (undo_files.cpp, undo_settings.cpp, undo_shell.cpp,
// shared_files.cpp).
void UndoDirectory(const Record& record, const UndoContext& context);
void UndoScratch(const Record& record, const UndoContext& context);
void UndoNewFile(const Record& record, const UndoContext& context);
void UndoReplacedFile(const Record& record, const UndoContext& context);
void UndoRegistryKey(const Record& record, const UndoContext& context);
void UndoRegistryValue(const Record& record, const UndoContext& context);
void UndoProfileEntry(const Record& record, const UndoContext& context);
void UndoFont(const Record& record, const UndoContext& context);
void UndoGroup(const Record& record, const UndoContext& context);
void UndoGroupItem(const Record& record, const UndoContext& context);
void UndoSharedFile(const Record& record, const UndoContext& context);

}  // namespace journal
