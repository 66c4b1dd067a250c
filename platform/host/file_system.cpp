// File and directory services of the host platform: each path service is the chosen file
// store's (file_store.h), on the disk inside the sandbox or on the memory tree; an open file is
// a descriptor on the disk or the bytes of a memory file.
#include "platform/file_system.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/ascii.h"
#include "platform/host/file_objects.h"
#include "platform/host/file_store.h"
#include "platform/host/host_platform.h"
#include "platform/host/memory_files.h"
#include "platform/host/memory_tree.h"
#include "platform/host/sandbox.h"
#include "platform/tstring.h"

namespace files {
namespace {

host::internal::FileStore& Store() {
  return host::internal::Files();
}

// A memory file's bytes: in the tree for one opened for writing, else as they were when it was
// opened for reading.
std::string& MemoryBytes(FileHandle file) {
  return file->written ? file->written->bytes : file->bytes;
}

// A memory file changed through its handle: it may have moved since it was opened, so no
// profile parsed from the tree is kept.
void MemoryFileChanged() {
  host::internal::ForgetMemoryFilesUnder("");
}

}  // namespace

FindHandle FindFirstEntry(const char* pattern, FindEntry* entry) {
  FindObject* search = Store().Find(pattern);
  if (!search) return nullptr;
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
  // As GetFullPathName writes it: a drive letter given with its root keeps the letter case it was
  // written in, and a final separator stays.
  if (path[0] && path[1] == ':' && IsPathSeparator(path[2])) text[0] = path[0];
  if (made.directoryOnly && !made.names.empty()) text += '\\';
  if (text.size() >= size) return false;
  memcpy(full, text.c_str(), text.size() + 1);
  return true;
}

bool MakeDirectory(const char* path) {
  return Store().MakeDirectory(path);
}

bool RemoveFile(const char* path) {
  return Store().RemoveFile(path);
}

bool RemoveEmptyDirectory(const char* path) {
  return Store().RemoveDirectory(path);
}

uint32_t ReadAttributes(const char* path) {
  return Store().Attributes(path);
}

FileHandle OpenForReading(const char* path) {
  return Store().OpenForReading(path);
}

long ReadBytes(FileHandle file, void* buffer, size_t size) {
  if (!file->fd) {
    const std::string& bytes = MemoryBytes(file);
    size_t count = file->offset < bytes.size() ? std::min(size, bytes.size() - file->offset) : 0;
    // A seek may leave the offset past the end, where there is nothing to read.
    if (count) memcpy(buffer, bytes.data() + file->offset, count);
    file->offset += count;
    return static_cast<long>(count);
  }
  for (;;) {
    ssize_t got = read(file->fd.Get(), buffer, size);
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<long>(got);
  }
}

bool Rewind(FileHandle file) {
  if (!file->fd) {
    file->offset = 0;
    return true;
  }
  return lseek(file->fd.Get(), 0, SEEK_SET) == 0;
}

void CloseFile(FileHandle file) {
  delete file;
}

CopyOutcome CopyToFile(FileHandle source, const char* destination, bool overwrite, CopySum* sum) {
  if (sum) *sum = CopySum{0, 0};
  return Store().CopyTo(source, destination, overwrite, sum);
}

bool CreateNewFile(const char* path) {
  return Store().CreateNewFile(path);
}

bool MakeTempFileIn(const char* directory, char* path) {
  return Store().MakeTempFile(directory, path);
}

bool MoveReplacing(const char* from, const char* to) {
  return Store().MoveReplacing(from, to);
}

bool MoveNew(const char* from, const char* to) {
  return Store().MoveNew(from, to);
}

bool DeleteAtRestart(const char*) {
  // The host never restarts; nothing of a running program's own image is in its sandbox.
  return false;
}

FileHandle OpenForAppending(const char* path, bool createNew) {
  return Store().OpenForAppending(path, createNew);
}

bool WriteBytes(FileHandle file, const void* bytes, size_t size) {
  if (!file->fd) {
    // As on the disk, a write past the end leaves zeros before it.
    if (!file->written) return false;
    std::string& text = file->written->bytes;
    if (text.size() < file->offset) text.resize(file->offset);
    text.replace(file->offset, std::min(size, text.size() - file->offset),
                 static_cast<const char*>(bytes), size);
    file->offset += size;
    MemoryFileChanged();
    return true;
  }
  const char* next = static_cast<const char*>(bytes);
  while (size) {
    ssize_t put = write(file->fd.Get(), next, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    next += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool SizeOf(FileHandle file, uint32_t* size) {
  if (!file->fd) {
    if (MemoryBytes(file).size() > 0xFFFFFFFFu) return false;
    *size = static_cast<uint32_t>(MemoryBytes(file).size());
    return true;
  }
  struct stat info;
  if (fstat(file->fd.Get(), &info) != 0 || info.st_size > 0xFFFFFFFF) return false;
  *size = static_cast<uint32_t>(info.st_size);
  return true;
}

bool SeekTo(FileHandle file, uint32_t offset) {
  if (!file->fd) {
    file->offset = offset;
    return true;
  }
  return lseek(file->fd.Get(), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool TruncateAt(FileHandle file, uint32_t size) {
  if (!file->fd) {
    if (!file->written) return false;
    file->written->bytes.resize(size);
    MemoryFileChanged();
    return SeekTo(file, size);
  }
  return ftruncate(file->fd.Get(), static_cast<off_t>(size)) == 0 && SeekTo(file, size);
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
  return internal::Files().SetAttributes(windowsPath, attributes);
}

}  // namespace host
