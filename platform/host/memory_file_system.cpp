// The file services on the memory tree. Each answers as its disk counterpart in file_system.cpp
// does, so that a script behaves the same with memory files on or off.
#include "platform/host/memory_file_system.h"

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/host/file_attributes.h"
#include "platform/host/memory_tree.h"
#include "platform/host/name_pattern.h"
#include "platform/paths.h"
#include "platform/tstring.h"

namespace host {
namespace internal {
namespace {

unsigned AttributesOfNode(const MemoryNode& node) {
  return (node.directory ? files::kDirectory : files::kArchive) | node.attributes;
}

bool IsReadOnly(const MemoryNode& node) {
  return (node.attributes & files::kReadOnly) != 0;
}

// Whether `inner` is `outer` or lies below it.
bool IsWithin(const FullPath& inner, const FullPath& outer) {
  if (inner.drive != outer.drive || inner.names.size() < outer.names.size()) return false;
  for (size_t i = 0; i < outer.names.size(); ++i) {
    if (!EqualsNoCase(inner.names[i].c_str(), outer.names[i].c_str())) return false;
  }
  return true;
}

}  // namespace

namespace {

// A file's bytes not yet read from the disk are not read for a listing: its size shows as 0.
uint64_t ListedSize(const MemoryNode& node) {
  return node.directory || !node.loaded ? 0 : node.bytes.size();
}

}  // namespace

FindObject* FindInMemory(const char* pattern) {
  MemoryPlace place;
  // FindFirstFileA finds nothing for a path that ends in a separator, a directory's included.
  if (!ResolveInMemory(pattern, &place) || place.name == "." || place.directoryOnly) return nullptr;
  auto search = std::make_unique<FindObject>();
  if (place.name.find_first_of("*?") != std::string::npos) {
    std::string wanted = SearchPattern(place.full);
    // The root of a drive has no "." or ".." entries.
    if (place.full.names.size() > 1) {
      for (const char* dots : {".", ".."}) {
        if (MatchesPattern(wanted, dots)) AddFound(search.get(), dots, files::kDirectory, 0);
      }
    }
    for (const auto& [name, node] : place.parent->entries) {
      if (!node->special && MatchesPattern(wanted, name.c_str()))
        AddFound(search.get(), name.c_str(), AttributesOfNode(*node), ListedSize(*node));
    }
    SortFound(search.get());
  } else if (place.node && !place.node->special) {
    AddFound(search.get(), place.name.c_str(), AttributesOfNode(*place.node),
             ListedSize(*place.node));
  }
  return search.release();
}

bool MakeDirectoryInMemory(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.name == "." || place.node) return false;
  auto node = std::make_unique<MemoryNode>();
  node->directory = true;
  place.parent->entries.emplace(place.name, std::move(node));
  return true;
}

bool RemoveFileInMemory(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || !place.node) return false;
  // Windows refuses to delete a read-only file or a directory this way.
  if (place.node->directory || IsReadOnly(*place.node)) return false;
  RemoveMemoryEntry(place);
  return true;
}

bool RemoveDirectoryInMemory(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.name == "." || !place.node ||
      !place.node->directory || !LoadMemoryEntries(place) || !place.node->entries.empty())
    return false;
  RemoveMemoryEntry(place);
  return true;
}

uint32_t AttributesInMemory(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || !place.node || place.node->special)
    return files::kNoAttributes;
  return AttributesOfNode(*place.node);
}

FileObject* OpenInMemory(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place)) return nullptr;
  const std::string* bytes = MemoryFileBytes(place);
  if (!bytes) return nullptr;
  FileObject* file = new FileObject;
  file->bytes = *bytes;
  return file;
}

files::CopyOutcome CopyToMemory(FileObject* source, const char* destination, bool overwrite) {
  MemoryPlace to;
  if (!ResolveInMemory(destination, &to) || to.name == ".")
    return files::CopyOutcome::kDestinationRefused;
  if (to.node && !overwrite) return files::CopyOutcome::kDestinationExists;
  // Windows will not write over a read-only file or a directory.
  if (to.node && (to.node->directory || IsReadOnly(*to.node)))
    return files::CopyOutcome::kDestinationRefused;
  std::string bytes;
  files::CopyOutcome outcome = files::CopyOutcome::kCopied;
  char buffer[64 * 1024];
  for (;;) {
    long got = files::ReadBytes(source, buffer, sizeof buffer);
    if (got < 0) outcome = files::CopyOutcome::kFailed;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  // What was read is written, as the disk keeps a copy that failed half way.
  if (!WriteMemoryFile(to, std::move(bytes))) return files::CopyOutcome::kDestinationRefused;
  return outcome;
}

bool CreateNewFileInMemory(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.name == "." || place.directoryOnly || place.node)
    return false;
  return WriteMemoryFile(place, std::string());
}

bool MakeTempFileInMemory(const char* directory, char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(directory, &place) || !place.node || !place.node->directory ||
      !LoadMemoryEntries(place))
    return false;
  // As GetTempFileNameA: the prefix, up to four hex digits of a number, ".tmp".
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    counter = (counter % 0xFFFF) + 1;
    char name[16];
    snprintf(name, sizeof name, "tlw%X.tmp", counter);
    if (place.node->entries.count(name)) continue;
    size_t length = strlen(directory);
    bool separator = length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/');
    std::string full = std::string(directory) + (separator ? "" : "\\") + name;
    if (full.size() >= sys::kMaxPath) return false;
    place.node->entries.emplace(name, std::make_unique<MemoryNode>());
    memcpy(path, full.c_str(), full.size() + 1);
    return true;
  }
  return false;
}

bool MoveInMemory(const char* from, const char* to) {
  MemoryPlace source;
  MemoryPlace target;
  if (!ResolveInMemory(from, &source) || !source.node || source.node->special ||
      source.name == "." || !ResolveInMemory(to, &target) || target.name == ".")
    return false;
  if (target.node == source.node) return true;
  if (target.node && (target.node->directory || target.node->special || IsReadOnly(*target.node) ||
                      source.node->directory))
    return false;
  // A directory cannot move into itself.
  if (source.node->directory && IsWithin(target.full, source.full)) return false;
  if (source.node->directory) {
    ForgetProfilesUnder(source.full);
  } else {
    ForgetProfileOf(source.full);
    ForgetProfileOf(target.full);
  }
  auto moving = source.parent->entries.find(source.name);
  std::unique_ptr<MemoryNode> node = std::move(moving->second);
  source.parent->entries.erase(moving);
  target.parent->entries.erase(target.name);
  target.parent->entries.emplace(target.name, std::move(node));
  return true;
}

bool SetAttributesInMemory(const char* path, unsigned attributes) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || !place.node || place.node->special) return false;
  place.node->attributes = attributes & kMemoryNodeAttributes;
  return true;
}

}  // namespace internal
}  // namespace host
