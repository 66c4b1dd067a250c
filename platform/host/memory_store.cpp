// The file store in memory. Each service answers as its disk counterpart (disk_store.cpp) does,
// so that a script behaves the same with memory files on or off.
#include "platform/host/memory_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/checksum.h"
#include "platform/host/file_attributes.h"
#include "platform/host/file_replace.h"
#include "platform/host/lz_open.h"
#include "platform/host/memory_files.h"
#include "platform/host/memory_tree.h"
#include "platform/host/name_pattern.h"
#include "platform/host/owned_fd.h"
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

// A file's bytes not yet read from the disk are not read for a listing: its size shows as 0.
uint64_t ListedSize(const MemoryNode& node) {
  return node.directory || !node.loaded ? 0 : node.bytes.size();
}

// Whether `inner` is `outer` or lies below it.
bool IsWithin(const FullPath& inner, const FullPath& outer) {
  if (inner.drive != outer.drive || inner.names.size() < outer.names.size()) return false;
  for (size_t i = 0; i < outer.names.size(); ++i) {
    if (!EqualsNoCase(inner.names[i].c_str(), outer.names[i].c_str())) return false;
  }
  return true;
}

// LZ destinations in the memory tree, by handle: the full path and a second descriptor of the
// anonymous file (memfd) that the reader writes; their bytes go into the tree at the close.
struct LzDestination {
  std::string path;
  OwnedFd fd;
};

std::map<int, LzDestination>& LzDestinations() {
  static std::map<int, LzDestination> destinations;
  return destinations;
}

}  // namespace

FindObject* MemoryStore::Find(const char* pattern) {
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

bool MemoryStore::MakeDirectory(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.name == "." || place.node) return false;
  auto node = std::make_shared<MemoryNode>();
  node->directory = true;
  place.parent->entries.emplace(place.name, std::move(node));
  return true;
}

bool MemoryStore::RemoveFile(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || !place.node) return false;
  // Windows refuses to delete a read-only file or a directory this way.
  if (place.node->directory || IsReadOnly(*place.node)) return false;
  RemoveMemoryEntry(place);
  return true;
}

bool MemoryStore::RemoveDirectory(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.name == "." || !place.node ||
      !place.node->directory || !LoadMemoryEntries(place) || !place.node->entries.empty())
    return false;
  RemoveMemoryEntry(place);
  return true;
}

uint32_t MemoryStore::Attributes(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || !place.node || place.node->special)
    return files::kNoAttributes;
  return AttributesOfNode(*place.node);
}

FileObject* MemoryStore::OpenForReading(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place)) return nullptr;
  const std::string* bytes = MemoryFileBytes(place);
  if (!bytes) return nullptr;
  FileObject* file = new FileObject;
  file->bytes = *bytes;
  return file;
}

files::CopyOutcome MemoryStore::CopyTo(FileObject* source, const char* destination, bool overwrite,
                                       files::CopySum* sum) {
  return Copy(source, destination, overwrite, sum);
}

files::CopyOutcome MemoryStore::Copy(FileObject* source, const char* destination, bool overwrite,
                                     files::CopySum* sum) {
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
    // The sum of what was read, as on the disk.
    if (sum) {
      sum->size += static_cast<uint32_t>(got);
      sum->crc = sys::Crc32(sum->crc, buffer, static_cast<size_t>(got));
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  // What was read is written, as the disk keeps a copy that failed half way.
  if (!WriteMemoryFile(to, std::move(bytes))) return files::CopyOutcome::kDestinationRefused;
  return outcome;
}

bool MemoryStore::CreateNewFile(const char* path) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.name == "." || place.directoryOnly || place.node)
    return false;
  return WriteMemoryFile(place, std::string());
}

bool MemoryStore::MakeTempFile(const char* directory, char* path) {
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
    place.node->entries.emplace(name, std::make_shared<MemoryNode>());
    memcpy(path, full.c_str(), full.size() + 1);
    return true;
  }
  return false;
}

bool MemoryStore::MoveReplacing(const char* from, const char* to) {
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
  std::shared_ptr<MemoryNode> node = std::move(moving->second);
  source.parent->entries.erase(moving);
  target.parent->entries.erase(target.name);
  target.parent->entries.emplace(target.name, std::move(node));
  return true;
}

bool MemoryStore::SetAttributes(const char* path, unsigned attributes) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || !place.node || place.node->special) return false;
  place.node->attributes = attributes & kMemoryNodeAttributes;
  return true;
}

bool MemoryStore::MoveNew(const char* from, const char* to) {
  if (Attributes(to) != files::kNoAttributes) return false;
  return MoveReplacing(from, to);
}

FileObject* MemoryStore::OpenForAppending(const char* path, bool createNew) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.directoryOnly || place.name == ".") return nullptr;
  if (createNew) {
    if (place.node || !WriteMemoryFile(place, std::string())) return nullptr;
  } else if (!MemoryFileBytes(place) || IsReadOnly(*place.node)) {
    // Only a regular file opens, and Windows will not open a read-only one for writing.
    return nullptr;
  }
  FileObject* file = new FileObject;
  file->written = SharedNode(place);
  return file;
}

bool MemoryStore::ReplaceFile(const char* path, const std::string& bytes) {
  // As ReplaceFile on the disk: never over a directory or a read-only file.
  MemoryPlace place;
  return ResolveInMemory(path, &place) && !(place.node && IsReadOnly(*place.node)) &&
         ReplaceMemoryFile(place, bytes);
}

bool MemoryStore::FindDirectory(const char* path, FullPath* full) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || !place.node || !place.node->directory) return false;
  *full = place.full;
  return true;
}

bool MemoryStore::FindFile(const char* path, std::string* fullPath) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.directoryOnly || !HoldsFile(place)) return false;
  *fullPath = place.full.Text();
  return true;
}

bool MemoryStore::ReadHead(const char* path, size_t size, std::string* fullPath, std::string* head,
                           uint64_t* fileSize) {
  head->clear();
  *fileSize = 0;
  MemoryPlace place;
  if (!ResolveInMemory(path, &place)) return false;
  *fullPath = place.full.Text();
  const std::string* bytes = place.directoryOnly ? nullptr : MemoryFileBytes(place);
  if (bytes) {
    head->assign(*bytes, 0, std::min(size, bytes->size()));
    *fileSize = bytes->size();
  }
  return true;
}

ProgramFile MemoryStore::FindProgram(const char* path, std::string*) {
  // A program in the memory tree need not be on the disk at all: it is only ever recorded.
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.directoryOnly || !HoldsFile(place))
    return ProgramFile::kNone;
  return ProgramFile::kFile;
}

// The reader works on anonymous memory files holding a memory file's bytes.
int MemoryStore::OpenLz(const char* path, unsigned style) {
  MemoryPlace place;
  if (!ResolveInMemory(path, &place) || place.name == ".") return lz::kErrorBadInHandle;
  if (style != lzx::kOpenRead && style != lzx::kOpenCreate) return lz::kErrorBadValue;
  OwnedFd fd(memfd_create("tallow-lz", MFD_CLOEXEC));
  if (!fd) return lz::kErrorBadInHandle;
  if (style == lzx::kOpenRead) {
    const std::string* bytes = MemoryFileBytes(place);
    if (!bytes || !WriteAll(fd.Get(), *bytes) || lseek(fd.Get(), 0, SEEK_SET) != 0)
      return lz::kErrorBadInHandle;
    return lz::AdoptDescriptor(std::move(fd), style);
  }
  // Windows will not open a read-only file for writing; the file is emptied when it opens.
  bool refused = place.node && IsReadOnly(*place.node);
  OwnedFd kept(refused ? -1 : fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
  if (!kept || !WriteMemoryFile(place, std::string())) return lz::kErrorBadInHandle;
  int handle = lz::AdoptDescriptor(std::move(fd), style);
  if (handle < 0) return handle;
  LzDestinations()[handle] = LzDestination{place.full.Text(), std::move(kept)};
  return handle;
}

void MemoryStore::ClosedLz(int handle) {
  auto found = LzDestinations().find(handle);
  if (found == LzDestinations().end()) return;
  // What the reader wrote goes into the memory tree, where the destination still is.
  std::string bytes;
  MemoryPlace place;
  int fd = found->second.fd.Get();
  if (lseek(fd, 0, SEEK_SET) == 0 && ReadAll(fd, &bytes) &&
      ResolveInMemory(found->second.path.c_str(), &place)) {
    WriteMemoryFile(place, std::move(bytes));
  }
  LzDestinations().erase(found);
}

void MemoryStore::DriveMapped(char letter) {
  ForgetMemoryDrive(letter);
}

}  // namespace internal
}  // namespace host
