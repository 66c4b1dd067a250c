// The file store behind memory files (UseMemoryFiles in host_platform.h): the mapped drives as a
// tree in memory, which the file services use instead of the disk. Internal to the host platform.
//
// The tree is a lazy copy of the disk: a directory's entries are read from the disk the first
// time the tree walks into it, a file's bytes the first time they are read, both through the
// sandbox's walk (sandbox.h), and from then on only the tree changes. Nothing is ever written to
// the disk. A symbolic link or other special file on the disk is an entry that holds its name and
// can only be deleted, as the sandbox never follows or reads one.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/host/sandbox.h"

namespace host {
namespace internal {

// The attributes a node keeps: directory and archive follow from what it is.
constexpr unsigned kMemoryNodeAttributes = files::kReadOnly | files::kHidden | files::kSystem;

struct MemoryNode {
  bool directory = false;
  // A link or other special file on the disk: neither file nor directory.
  bool special = false;
  // Read-only, hidden and system (files::kReadOnly, kHidden, kSystem).
  unsigned attributes = 0;
  // False while the bytes (a file) or the entries (a directory) are still only on the disk, at
  // `origin` (a Windows path): the entry may have moved in the tree since.
  bool loaded = true;
  std::string origin;
  // A file on the disk that could not be read: it cannot be opened.
  bool unreadable = false;
  std::string bytes;
  // A directory's entries by their exact names. Shared: a file open for writing holds its node,
  // as a descriptor holds a file that has since been deleted or replaced on the disk.
  std::map<std::string, std::shared_ptr<MemoryNode>> entries;
};

// An entry reached in the tree: the directory that holds it, the entry when it exists, and its
// name there (spelled as the tree has it when it exists; "." for a drive's root).
struct MemoryPlace {
  MemoryNode* parent = nullptr;  // null for a drive's root
  MemoryNode* node = nullptr;
  std::string name;
  bool directoryOnly = false;
  FullPath full;
};

// Whether the place holds a regular file (not a directory, a link or another special file).
inline bool HoldsFile(const MemoryPlace& place) {
  return place.node && !place.node->directory && !place.node->special;
}

// As Resolve (sandbox.h) does on the disk: false when the path names nothing in the sandbox, its
// drive is unmapped or cannot be read, or a directory on the way is missing or no directory.
bool ResolveInMemory(const char* windowsPath, MemoryPlace* place);

// Reads the entries of the directory at `place` from the disk when the tree has not yet; false
// when it is no directory or cannot be read.
bool LoadMemoryEntries(const MemoryPlace& place);

// A file's bytes, read from the disk on first use; null for a directory or an unreadable file.
const std::string* MemoryFileBytes(const MemoryPlace& place);

// Puts `bytes` in place of the entry's contents, making the file when it is missing (attributes
// kept for an existing file). False for a drive's root, a directory, or a name written with a
// final separator.
bool WriteMemoryFile(MemoryPlace& place, std::string bytes);

// As WriteMemoryFile, but an existing file is replaced by a new one with its attributes, as a new
// file renamed over it on the disk is: a handle still open on the old file keeps the old one.
bool ReplaceMemoryFile(MemoryPlace& place, std::string bytes);

// The node of an existing entry, to be held by an open file.
std::shared_ptr<MemoryNode> SharedNode(const MemoryPlace& place);

// Makes the directories of a full path that are missing (for files put in memory by a caller).
bool MakeMemoryDirectories(const FullPath& directory);

// Removes the entry from its directory; its parsed profile goes too.
void RemoveMemoryEntry(MemoryPlace& place);

// Profiles parsed from the tree's files are kept by their full paths (memory_files.h): a change
// to a file drops its own, a change to a directory those of every file below it.
void ForgetProfileOf(const FullPath& file);
void ForgetProfilesUnder(const FullPath& directory);

// Drops a drive's tree, when the drive is mapped anew.
void ForgetMemoryDrive(char drive);
void ResetMemoryTree();

}  // namespace internal
}  // namespace host
