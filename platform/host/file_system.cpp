// File and directory services of the host platform, inside the sandbox: every path is resolved
// by the drive mapping, and every call reaches its entry through the directory that holds it.
// With memory files on, each service hands over to its counterpart on the memory tree
// (memory_file_system.h).
#include "platform/file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/checksum.h"
#include "platform/host/file_attributes.h"
#include "platform/host/file_objects.h"
#include "platform/host/memory_file_system.h"
#include "platform/host/memory_files.h"
#include "platform/host/name_pattern.h"
#include "platform/host/sandbox.h"
#include "platform/progress.h"
#include "platform/tstring.h"

namespace files {
namespace {

using host::internal::Location;

bool HasWildcards(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

bool AddEntry(FindObject* search, const char* name, const struct stat& info) {
  return host::internal::AddFound(search, name, host::internal::AttributesOf(info),
                                  S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0);
}

void ListMatches(const Location& location, const std::string& pattern, FindObject* search) {
  int listing = openat(location.directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return;
  }
  // The root of a drive has no "." or ".." entries.
  bool root = location.fullPath().names.size() <= 1;
  while (const dirent* entry = readdir(dir)) {
    bool dots = !strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..");
    if (dots && root) continue;
    if (!host::internal::MatchesPattern(pattern, entry->d_name)) continue;
    struct stat info;
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      // A link to a directory is listed as Windows lists a junction, and is never entered: the
      // one thing done to it is removing the link itself. Only whether it leads to a directory
      // is asked of its target; other links are not listed.
      struct stat target;
      if (fstatat(dirfd(dir), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode))
        host::internal::AddFound(search, entry->d_name, files::kDirectory | files::kReparsePoint,
                                 0);
      continue;
    }
    AddEntry(search, entry->d_name, info);
  }
  closedir(dir);
  host::internal::SortFound(search);
}

bool StatEntry(const Location& location, struct stat* info) {
  return location.Stat(info) && !S_ISLNK(info->st_mode);
}

bool IsReadOnly(const struct stat& info) {
  return !(info.st_mode & S_IWUSR);
}

}  // namespace

FindHandle FindFirstEntry(const char* pattern, FindEntry* entry) {
  FindObject* search = nullptr;
  Location location;
  if (host::internal::MemoryFilesOn()) {
    search = host::internal::FindInMemory(pattern);
    if (!search) return nullptr;
  } else if (!host::internal::Resolve(pattern, &location) || location.name() == "." ||
             location.directoryOnly()) {
    // FindFirstFileA finds nothing for a path that ends in a separator, a directory's included.
    return nullptr;
  } else if (HasWildcards(location.name())) {
    search = new FindObject;
    ListMatches(location, host::internal::SearchPattern(location.fullPath()), search);
  } else {
    search = new FindObject;
    struct stat info;
    if (StatEntry(location, &info)) AddEntry(search, location.name().c_str(), info);
  }
  if (!FindNextEntry(search, entry)) {
    delete search;
    return nullptr;
  }
  return search;
}

bool FindNextEntry(FindHandle search, FindEntry* entry) {
  if (!search || search->next >= search->entries.size()) return false;
  *entry = search->entries[search->next++];
  return true;
}

void CloseFind(FindHandle search) {
  delete search;
}

bool FullPathName(const char* path, char* full, size_t size) {
  host::internal::FullPath made;
  if (!host::internal::MakeFullPath(path, &made)) return false;
  std::string text = made.Text();
  if (text.size() >= size) return false;
  memcpy(full, text.c_str(), text.size() + 1);
  return true;
}

bool MakeDirectory(const char* path) {
  if (host::internal::MemoryFilesOn()) return host::internal::MakeDirectoryInMemory(path);
  Location location;
  if (!host::internal::Resolve(path, &location) || location.name() == ".") return false;
  return mkdirat(location.directory(), location.name().c_str(), 0777) == 0;
}

bool RemoveFile(const char* path) {
  if (host::internal::MemoryFilesOn()) return host::internal::RemoveFileInMemory(path);
  Location location;
  struct stat info;
  if (!host::internal::Resolve(path, &location) || !location.Stat(&info)) return false;
  // Windows refuses to delete a read-only file or a directory this way.
  if (S_ISDIR(info.st_mode) || IsReadOnly(info)) return false;
  if (unlinkat(location.directory(), location.name().c_str(), 0) != 0) return false;
  host::internal::ForgetAttributes(info);
  return true;
}

bool RemoveEmptyDirectory(const char* path) {
  if (host::internal::MemoryFilesOn()) return host::internal::RemoveDirectoryInMemory(path);
  Location location;
  struct stat info;
  if (!host::internal::Resolve(path, &location) || location.name() == "." || !location.Stat(&info))
    return false;
  // A link goes as a link, as RemoveDirectoryA removes a junction and leaves what it leads to.
  if (S_ISLNK(info.st_mode)) return unlinkat(location.directory(), location.name().c_str(), 0) == 0;
  if (!S_ISDIR(info.st_mode)) return false;
  if (unlinkat(location.directory(), location.name().c_str(), AT_REMOVEDIR) != 0) return false;
  host::internal::ForgetAttributes(info);
  return true;
}

uint32_t ReadAttributes(const char* path) {
  if (host::internal::MemoryFilesOn()) return host::internal::AttributesInMemory(path);
  Location location;
  struct stat info;
  if (!host::internal::Resolve(path, &location) || !StatEntry(location, &info))
    return kNoAttributes;
  return host::internal::AttributesOf(info);
}

FileHandle OpenForReading(const char* path) {
  if (host::internal::MemoryFilesOn()) return host::internal::OpenInMemory(path);
  Location location;
  struct stat info;
  if (!host::internal::Resolve(path, &location) || !StatEntry(location, &info) ||
      S_ISDIR(info.st_mode))
    return nullptr;
  int fd = location.Open(O_RDONLY);
  if (fd < 0) return nullptr;
  FileObject* file = new FileObject;
  file->fd = fd;
  return file;
}

long ReadBytes(FileHandle file, void* buffer, size_t size) {
  if (file->fd < 0) {
    size_t count = std::min(size, file->bytes.size() - file->offset);
    memcpy(buffer, file->bytes.data() + file->offset, count);
    file->offset += count;
    return static_cast<long>(count);
  }
  for (;;) {
    ssize_t got = read(file->fd, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<long>(got);
  }
}

bool Rewind(FileHandle file) {
  if (file->fd < 0) {
    file->offset = 0;
    return true;
  }
  return lseek(file->fd, 0, SEEK_SET) == 0;
}

void CloseFile(FileHandle file) {
  if (!file) return;
  if (file->fd >= 0) close(file->fd);
  delete file;
}

CopyOutcome CopyToFile(FileHandle source, const char* destination, bool overwrite, CopySum* sum) {
  if (sum) *sum = CopySum{0, 0};
  if (host::internal::MemoryFilesOn()) {
    // A memory file is read whole at its opening: what the copy will write is what is left.
    if (sum && source->fd < 0) {
      size_t from = std::min(source->offset, source->bytes.size());
      sum->size = static_cast<uint32_t>(source->bytes.size() - from);
      sum->crc = sys::Crc32(0, source->bytes.data() + from, source->bytes.size() - from);
    }
    CopyOutcome outcome = host::internal::CopyToMemory(source, destination, overwrite);
    if (sum && outcome != CopyOutcome::kCopied) *sum = CopySum{0, 0};
    return outcome;
  }
  Location to;
  if (!host::internal::Resolve(destination, &to) || to.name() == ".")
    return CopyOutcome::kDestinationRefused;
  struct stat existing;
  bool exists = to.Stat(&existing);
  if (exists && !overwrite) return CopyOutcome::kDestinationExists;
  // Windows will not write over a read-only file or a directory; the host's root would.
  if (exists && (S_ISDIR(existing.st_mode) || S_ISLNK(existing.st_mode) || IsReadOnly(existing)))
    return CopyOutcome::kDestinationRefused;
  int out = to.Open(O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_EXCL), 0666);
  if (out < 0)
    return errno == EEXIST ? CopyOutcome::kDestinationExists : CopyOutcome::kDestinationRefused;
  CopyOutcome outcome = CopyOutcome::kCopied;
  static char buffer[256 * 1024];
  for (;;) {
    long got = ReadBytes(source, buffer, sizeof buffer);
    if (got < 0) outcome = CopyOutcome::kFailed;
    if (got <= 0) break;
    if (sum) {
      sum->size += static_cast<uint32_t>(got);
      sum->crc = sys::Crc32(sum->crc, buffer, static_cast<size_t>(got));
    }
    for (long done = 0; done < got && outcome == CopyOutcome::kCopied;) {
      ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0)
        outcome = CopyOutcome::kFailed;
      else
        done += put;
    }
    if (outcome != CopyOutcome::kCopied) break;
    progress::Advance(static_cast<uint32_t>(got));
  }
  if (close(out) != 0) outcome = CopyOutcome::kFailed;
  return outcome;
}

bool CreateNewFile(const char* path) {
  if (host::internal::MemoryFilesOn()) return host::internal::CreateNewFileInMemory(path);
  Location location;
  if (!host::internal::Resolve(path, &location) || location.directoryOnly() ||
      location.name() == ".")
    return false;
  int file = location.Open(O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (file < 0) return false;
  close(file);
  return true;
}

bool MakeTempFileIn(const char* directory, char* path) {
  if (host::internal::MemoryFilesOn()) return host::internal::MakeTempFileInMemory(directory, path);
  Location location;
  if (!host::internal::Resolve(directory, &location)) return false;
  int folder = location.Open(O_RDONLY | O_DIRECTORY);
  if (folder < 0) return false;
  // As GetTempFileNameA: the prefix, up to four hex digits of a number, ".tmp".
  static unsigned counter = 0;
  bool made = false;
  for (int attempt = 0; attempt < 0x10000 && !made; ++attempt) {
    counter = (counter % 0xFFFF) + 1;
    char name[16];
    snprintf(name, sizeof name, "tlw%X.tmp", counter);
    int file = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    close(file);
    size_t length = strlen(directory);
    bool separator = length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/');
    std::string full = std::string(directory) + (separator ? "" : "\\") + name;
    if (full.size() >= sys::kMaxPath) {
      unlinkat(folder, name, 0);
      break;
    }
    memcpy(path, full.c_str(), full.size() + 1);
    made = true;
  }
  close(folder);
  return made;
}

bool MoveReplacing(const char* from, const char* to) {
  if (host::internal::MemoryFilesOn()) return host::internal::MoveInMemory(from, to);
  Location source;
  Location target;
  struct stat info;
  if (!host::internal::Resolve(from, &source) || !StatEntry(source, &info) ||
      !host::internal::Resolve(to, &target) || target.name() == ".")
    return false;
  struct stat existing;
  if (target.Stat(&existing) &&
      (S_ISDIR(existing.st_mode) || IsReadOnly(existing) || S_ISLNK(existing.st_mode)))
    return false;
  bool replaced = target.Stat(&existing);
  if (renameat(source.directory(), source.name().c_str(), target.directory(),
               target.name().c_str()) != 0)
    return false;
  if (replaced) host::internal::ForgetAttributes(existing);
  return true;
}

bool MoveNew(const char* from, const char* to) {
  if (host::internal::MemoryFilesOn()) {
    if (host::internal::AttributesInMemory(to) != kNoAttributes) return false;
    return host::internal::MoveInMemory(from, to);
  }
  Location source;
  Location target;
  struct stat info;
  if (!host::internal::Resolve(from, &source) || !StatEntry(source, &info) ||
      !host::internal::Resolve(to, &target) || target.name() == ".")
    return false;
  // A hard link fails when the name is taken, where a rename would replace it.
  if (S_ISDIR(info.st_mode)) {
    struct stat existing;
    if (target.Stat(&existing)) return false;
    return renameat(source.directory(), source.name().c_str(), target.directory(),
                    target.name().c_str()) == 0;
  }
  if (linkat(source.directory(), source.name().c_str(), target.directory(), target.name().c_str(),
             0) != 0)
    return false;
  unlinkat(source.directory(), source.name().c_str(), 0);
  return true;
}

bool DeleteAtRestart(const char*) {
  // The host never restarts; nothing of a running program's own image is in its sandbox.
  return false;
}

FileHandle OpenForAppending(const char* path, bool createNew) {
  // The memory store keeps whole files, not open ones: a journal is written to the disk only.
  if (host::internal::MemoryFilesOn()) return nullptr;
  Location location;
  if (!host::internal::Resolve(path, &location) || location.directoryOnly() ||
      location.name() == ".")
    return nullptr;
  struct stat info;
  if (!createNew && (!StatEntry(location, &info) || !S_ISREG(info.st_mode))) return nullptr;
  int fd = location.Open(O_RDWR | (createNew ? O_CREAT | O_EXCL : 0), 0666);
  if (fd < 0) return nullptr;
  FileObject* file = new FileObject;
  file->fd = fd;
  return file;
}

bool WriteBytes(FileHandle file, const void* bytes, size_t size) {
  if (file->fd < 0) return false;
  const char* next = static_cast<const char*>(bytes);
  while (size) {
    ssize_t put = write(file->fd, next, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    next += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool SizeOf(FileHandle file, uint32_t* size) {
  if (file->fd < 0) {
    if (file->bytes.size() > 0xFFFFFFFFu) return false;
    *size = static_cast<uint32_t>(file->bytes.size());
    return true;
  }
  struct stat info;
  if (fstat(file->fd, &info) != 0 || info.st_size > 0xFFFFFFFF) return false;
  *size = static_cast<uint32_t>(info.st_size);
  return true;
}

bool SeekTo(FileHandle file, uint32_t offset) {
  if (file->fd < 0) {
    file->offset = std::min<size_t>(offset, file->bytes.size());
    return true;
  }
  return lseek(file->fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool TruncateAt(FileHandle file, uint32_t size) {
  return file->fd >= 0 && ftruncate(file->fd, static_cast<off_t>(size)) == 0 && SeekTo(file, size);
}

}  // namespace files

namespace host {
namespace internal {

bool AddFound(FindObject* search, const char* name, unsigned attributes, uint64_t size) {
  files::FindEntry entry;
  size_t length = strlen(name);
  if (length >= sizeof entry.name) return false;
  memcpy(entry.name, name, length + 1);
  entry.attributes = attributes;
  entry.size = size;
  search->entries.push_back(entry);
  return true;
}

void SortFound(FindObject* search) {
  auto rank = [](const char* name) {
    return strcmp(name, ".") == 0 ? 0 : strcmp(name, "..") == 0 ? 1 : 2;
  };
  std::sort(search->entries.begin(), search->entries.end(),
            [&rank](const files::FindEntry& a, const files::FindEntry& b) {
              int ra = rank(a.name), rb = rank(b.name);
              if (ra != rb) return ra < rb;
              for (size_t i = 0;; ++i) {
                char ca = AsciiLower(a.name[i]), cb = AsciiLower(b.name[i]);
                if (ca != cb || !ca) return ca < cb;
              }
            });
}

}  // namespace internal

bool SetFileAttributes(const char* windowsPath, unsigned attributes) {
  if (internal::MemoryFilesOn()) return internal::SetAttributesInMemory(windowsPath, attributes);
  internal::Location location;
  struct stat info;
  if (!internal::Resolve(windowsPath, &location) || !location.Stat(&info) || S_ISLNK(info.st_mode))
    return false;
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & files::kReadOnly) ? (mode & ~0222) : (mode | 0200);
  if (fchmodat(location.directory(), location.name().c_str(), mode, 0) != 0) return false;
  internal::SetHiddenAndSystem(info, attributes);
  return true;
}

}  // namespace host
