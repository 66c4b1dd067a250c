// Files and directories: searching, creating and deleting them, and putting a finished file in
// place of another.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/handles.h"
#include "platform/owned.h"
#include "platform/paths.h"

namespace files {

// Attribute bits as Windows reports them (and DOS find masks use them).
constexpr unsigned kReadOnly = 1;
constexpr unsigned kHidden = 2;
constexpr unsigned kSystem = 4;
constexpr unsigned kDirectory = 16;
constexpr unsigned kArchive = 32;
// A link (a junction, a symbolic link, a mount point): what it leads to is not its content.
constexpr unsigned kReparsePoint = 0x400;
// GetFileAttributesA's answer for a path that names nothing.
constexpr uint32_t kNoAttributes = 0xFFFFFFFFu;

// DOS find-first masks: hidden, system and directory entries are found only when the mask
// holds one of their bits; ordinary and read-only files always.
inline bool DosAdmits(unsigned attributes, unsigned mask) {
  return (attributes & (kHidden | kSystem | kDirectory) & ~mask) == 0;
}

struct FindEntry {
  char name[sys::kMaxPath];  // the entry's name in its directory, never cut
  unsigned attributes;
  uint64_t size;  // as the directory lists it
};

// FindFirstFileA: the first entry matching `pattern` (wildcards "*" and "?" in its last name),
// "." and ".." included; null when nothing matches or the search cannot start.
FindHandle FindFirstEntry(const char* pattern, FindEntry* entry);
// FindNextFileA: false when there are no more entries.
bool FindNextEntry(FindHandle search, FindEntry* entry);
// FindClose; a null search is ignored.
void CloseFind(FindHandle search);

struct FindCloser {
  static constexpr FindHandle kNull = nullptr;
  static void Close(FindHandle search) { CloseFind(search); }
};
using OwnedFind = TOwned<FindHandle, FindCloser>;

// GetFullPathNameA: the full path Windows makes of `path` (its drive's current directory, ".",
// ".." and the long-path and share forms resolved), in `size` bytes. False when it does not fit
// or cannot be made.
bool FullPathName(const char* path, char* full, size_t size);

// CreateDirectoryA(path, default security); true when it was made.
bool MakeDirectory(const char* path);
// DeleteFileA: fails for a read-only file, a directory, or a file in use.
bool RemoveFile(const char* path);
// RemoveDirectoryA: fails unless the directory is empty.
bool RemoveEmptyDirectory(const char* path);
// GetFileAttributesA: kNoAttributes when the path names nothing.
uint32_t ReadAttributes(const char* path);

// A file opened for reading (CreateFileA with GENERIC_READ, others may read and write it).
FileHandle OpenForReading(const char* path);
// ReadFile: the number of bytes read (0 at the end), -1 on failure.
long ReadBytes(FileHandle file, void* buffer, size_t size);
// Back to the first byte.
bool Rewind(FileHandle file);
// CloseHandle; a null file is ignored.
void CloseFile(FileHandle file);

struct FileCloser {
  static constexpr FileHandle kNull = nullptr;
  static void Close(FileHandle file) { CloseFile(file); }
};
using OwnedFile = TOwned<FileHandle, FileCloser>;

enum class CopyOutcome {
  kCopied,
  kDestinationExists,   // it was to be new and is not
  kDestinationRefused,  // it could not be created or written over
  kFailed,  // reading the source or writing the copy failed (a damaged medium, a full disk)
};
// The size and CRC-32 of what a copy wrote.
struct CopySum {
  uint32_t size;
  uint32_t crc;
};
// Copies the rest of `source` into `destination`, which is created new or, with `overwrite`,
// truncated; with `sum`, also sums what it wrote. A copy that failed half way is left for the
// caller to remove.
CopyOutcome CopyToFile(FileHandle source, const char* destination, bool overwrite,
                       CopySum* sum = nullptr);

// CreateFileA with CREATE_NEW: a new, empty file. False when anything is there already (a file
// of another program's is never opened) or it cannot be made.
bool CreateNewFile(const char* path);
// GetTempFileNameA(directory, "tlw", 0): creates an empty file of a new name in `directory`
// and writes its path (at most sys::kMaxPath characters with the NUL). False when none could be
// made.
bool MakeTempFileIn(const char* directory, char* path);
// Puts the file `from` in the place of `to` (replacing a file there) as one rename where the
// system offers it (MoveFileExA with MOVEFILE_REPLACE_EXISTING); false, with both files left as
// they were, when `to` cannot be replaced (read-only, in use, a directory).
bool MoveReplacing(const char* from, const char* to);
// MoveFileA: false when anything is at `to` already, which is never written over.
bool MoveNew(const char* from, const char* to);
// MoveFileExA(path, null, MOVEFILE_DELAY_UNTIL_REBOOT): the file goes at the next start of
// Windows (a running program's own image cannot go sooner). False where that cannot be asked.
bool DeleteAtRestart(const char* path);

// A file kept open to be appended to and read back (the install journal): CreateFileA for
// reading and writing, others may read it; `createNew`: CREATE_NEW (false when anything is there),
// otherwise OPEN_EXISTING. Null when it cannot be opened.
FileHandle OpenForAppending(const char* path, bool createNew);
// WriteFile of every byte at the file's position (a journal keeps it at the end: reading to the
// end leaves it there); false when not all were written.
bool WriteBytes(FileHandle file, const void* bytes, size_t size);
// The file's size in bytes; false for a file of 4 GiB or more or when it cannot be asked.
bool SizeOf(FileHandle file, uint32_t* size);
// Moves the position to `offset` (reads go on from there).
bool SeekTo(FileHandle file, uint32_t offset);
// Cuts the file at `size` bytes (SetEndOfFile).
bool TruncateAt(FileHandle file, uint32_t size);

}  // namespace files
