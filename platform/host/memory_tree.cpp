// The mapped drives as a tree in memory, copied from the disk as the tree is walked.
#include "platform/host/memory_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/file_system.h"
#include "platform/host/file_attributes.h"
#include "platform/host/file_replace.h"
#include "platform/host/memory_files.h"
#include "platform/host/owned_dir.h"
#include "platform/host/owned_fd.h"
#include "platform/tstring.h"

namespace host {
namespace internal {
namespace {

// Walks Windows paths through one tree of nodes per drive, filling a directory from the disk when
// a walk first enters it and a file's bytes when they are first asked for. ResolveInMemory comes
// first: it turns a path into a MemoryPlace, which the functions that read, write, replace or
// remove an entry then take. A place holds raw pointers, while the nodes are owned by their
// parents' maps and by this static map of roots, so it must not outlive its entry. Writes and
// removals also drop the parsed profiles of the paths they touch.
std::map<char, std::shared_ptr<MemoryNode>>& Roots() {
  static std::map<char, std::shared_ptr<MemoryNode>> roots;
  return roots;
}

// Reads a directory's entries from its place on the disk, once.
bool LoadDirectory(MemoryNode* node) {
  if (node->loaded) return true;
  Location location;
  if (!Resolve(node->origin.c_str(), &location)) return false;
  OwnedDir dir = OpenDirectoryStream(OwnedFd(location.Open(O_RDONLY | O_DIRECTORY)));
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.Get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    // The entry itself is examined, so a link becomes a special node; one that vanished since it
    // was listed is skipped.
    if (fstatat(dirfd(dir.Get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    auto child = std::make_shared<MemoryNode>();
    child->directory = S_ISDIR(info.st_mode);
    child->special = !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode);
    child->attributes = AttributesOf(info) & kMemoryNodeAttributes;
    child->loaded = false;
    // Only a root's origin ends in a separator: "C:\" gives "C:\dir", which gives "C:\dir\file".
    child->origin = node->origin + (node->origin.back() == '\\' ? "" : "\\") + name;
    node->entries.emplace(std::move(name), std::move(child));
  }
  node->loaded = true;
  return true;
}

// The directory's entry named `name` exactly, or else without regard to ASCII case (the first in
// the entries' order, which is the smallest name, as on the disk). Null when there is none.
std::pair<const std::string, std::shared_ptr<MemoryNode>>* FindEntry(MemoryNode* directory,
                                                                     const std::string& name) {
  // With both "README" and "readme" present, "readme" finds itself, while "Readme" finds "README",
  // which sorts first.
  auto exact = directory->entries.find(name);
  if (exact != directory->entries.end()) return &*exact;
  for (auto& entry : directory->entries) {
    if (EqualsNoCase(entry.first.c_str(), name.c_str())) return &entry;
  }
  return nullptr;
}

// The drive's root, read from the disk on first use (a drive in memory only starts empty); null
// when the drive is not mapped.
MemoryNode* Root(char drive) {
  auto& roots = Roots();
  auto found = roots.find(drive);
  if (found != roots.end()) return found->second.get();
  auto root = std::make_shared<MemoryNode>();
  root->directory = true;
  root->loaded = DriveInMemoryOnly(drive);
  root->origin = std::string(1, drive) + ":\\";
  // The root is kept only once it has loaded, so a drive that failed is tried again on the next
  // call.
  if (!LoadDirectory(root.get())) return nullptr;
  return roots.emplace(drive, std::move(root)).first->second.get();
}

}  // namespace

bool ResolveInMemory(const char* windowsPath, MemoryPlace* place) {
  *place = MemoryPlace();
  if (!MakeFullPath(windowsPath, &place->full)) return false;
  MemoryNode* directory = Root(place->full.drive);
  if (!directory) return false;
  place->directoryOnly = place->full.directoryOnly;
  const std::vector<std::string>& names = place->full.names;
  if (names.empty()) {
    place->node = directory;
    place->name = ".";
    return true;
  }
  // For "C:\a\b\c.txt" this loads a and b and leaves b as the parent. The last name may be
  // missing, which still succeeds with a null node, so that callers can create it.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    auto* entry = FindEntry(directory, names[i]);
    if (!entry || !entry->second->directory) return false;
    directory = entry->second.get();
    if (!LoadDirectory(directory)) return false;
  }
  place->parent = directory;
  auto* entry = FindEntry(directory, names.back());
  place->node = entry ? entry->second.get() : nullptr;
  // The tree's own spelling is needed because later lookups and erasures use this name as the
  // exact key.
  place->name = entry ? entry->first : names.back();
  return true;
}

// ResolveInMemory does not load the last directory itself, so this must precede listing it or
// testing it for emptiness.
bool LoadMemoryEntries(const MemoryPlace& place) {
  return place.node && place.node->directory && LoadDirectory(place.node);
}

const std::string* MemoryFileBytes(const MemoryPlace& place) {
  if (!HoldsFile(place)) return nullptr;
  MemoryNode* node = place.node;
  if (!node->loaded) {
    // Set before the attempt, so a failed read is remembered and not repeated; a later
    // WriteMemoryFile clears it.
    node->loaded = true;
    node->unreadable = true;
    Location location;
    OwnedFd fd(Resolve(node->origin.c_str(), &location) ? location.Open(O_RDONLY | O_NONBLOCK)
                                                        : -1);
    struct stat info;
    std::string bytes;
    if (fd && fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) && ReadAll(fd.Get(), &bytes)) {
      node->bytes = std::move(bytes);
      node->unreadable = false;
    }
  }
  return node->unreadable ? nullptr : &node->bytes;
}

bool WriteMemoryFile(MemoryPlace& place, std::string bytes) {
  if (!place.parent || place.directoryOnly) return false;
  if (place.node && (place.node->directory || place.node->special)) return false;
  if (!place.node) {
    auto node = std::make_shared<MemoryNode>();
    place.node = node.get();
    place.parent->entries.emplace(place.name, std::move(node));
  }
  place.node->bytes = std::move(bytes);
  // Keeps a file not yet read from being fetched later over the new bytes.
  place.node->loaded = true;
  place.node->unreadable = false;
  ForgetProfileOf(place.full);
  return true;
}

bool ReplaceMemoryFile(MemoryPlace& place, std::string bytes) {
  if (place.node && !place.node->directory && !place.node->special) {
    auto fresh = std::make_shared<MemoryNode>();
    fresh->attributes = place.node->attributes;
    // Swapping the node leaves the old bytes to whoever holds it through SharedNode, whereas
    // WriteMemoryFile alone changes the shared node in place.
    place.parent->entries[place.name] = fresh;
    place.node = fresh.get();
  }
  return WriteMemoryFile(place, std::move(bytes));
}

std::shared_ptr<MemoryNode> SharedNode(const MemoryPlace& place) {
  if (!place.parent || !place.node) return nullptr;
  auto found = place.parent->entries.find(place.name);
  return found == place.parent->entries.end() ? nullptr : found->second;
}

bool MakeMemoryDirectories(const FullPath& directory) {
  MemoryNode* node = Root(directory.drive);
  if (!node) return false;
  for (const std::string& name : directory.names) {
    auto* entry = FindEntry(node, name);
    if (!entry) {
      auto made = std::make_shared<MemoryNode>();
      made->directory = true;
      // A new node counts as loaded, so the disk is not consulted for it. Everything below it is
      // new too, so a failure can only come before anything is made.
      entry = &*node->entries.emplace(name, std::move(made)).first;
    }
    if (!entry->second->directory) return false;
    node = entry->second.get();
    if (!LoadDirectory(node)) return false;
  }
  return true;
}

void RemoveMemoryEntry(MemoryPlace& place) {
  if (!place.parent || !place.node) return;
  if (place.node->directory)
    ForgetProfilesUnder(place.full);
  else
    ForgetProfileOf(place.full);
  place.parent->entries.erase(place.name);
  // The erased node may be gone by now, unless an open file shares it.
  place.node = nullptr;
}

namespace {

// A full path's key in the profile store: the path in upper case.
std::string KeyOf(const FullPath& path) {
  // Folding case lets "C:\Dir\a.ini" and "c:\dir\A.INI" meet under one key.
  std::string key = path.Text();
  for (char& c : key) c = AsciiUpper(c);
  return key;
}

}  // namespace

void ForgetProfileOf(const FullPath& file) {
  ForgetMemoryFile(KeyOf(file));
}

void ForgetProfilesUnder(const FullPath& directory) {
  std::string prefix = KeyOf(directory);
  // Without the final separator, "C:\DIR" would also match "C:\DIRECTORY\A.INI".
  if (prefix.back() != '\\') prefix += '\\';
  ForgetMemoryFilesUnder(prefix);
}

void ResetMemoryTree() {
  Roots().clear();
}

void ForgetMemoryDrive(char drive) {
  Roots().erase(drive);
  // The letter is not folded here, so it must be upper case to match the keys.
  ForgetMemoryFilesUnder(std::string(1, drive) + ":\\");
}

}  // namespace internal
}  // namespace host
