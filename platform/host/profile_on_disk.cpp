// Profiles on the disk.
//
// Scripts read their sections entry by entry, so a parsed file is kept and reused for as long
// as the file on disk is unchanged (same inode, size, change and modification times). Writes
// replace the whole file by renaming a complete new copy over it, so a file is never seen
// half-written, and a write that fails leaves the old file as it was. Files are reached through
// the sandbox's open directory that holds them, and a symbolic link is no file.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/host/disk_store.h"
#include "platform/host/file_replace.h"
#include "platform/host/ini_document.h"
#include "platform/host/owned_fd.h"
#include "platform/host/profile_files.h"
#include "platform/host/sandbox.h"
#include "platform/tstring.h"

namespace host {
namespace internal {
namespace {

// Scripts touch a handful of files; a runaway number of them is not worth keeping.
constexpr size_t kMaxCachedFiles = 64;

struct FileStamp {
  dev_t device;
  ino_t inode;
  off_t size;
  struct timespec modified;
  struct timespec changed;

  explicit FileStamp(const struct stat& info)
      : device(info.st_dev),
        inode(info.st_ino),
        size(info.st_size),
        modified(info.st_mtim),
        changed(info.st_ctim) {}

  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

struct CachedFile {
  FileStamp stamp;
  std::shared_ptr<const IniDocument> document;
};

std::unordered_map<std::string, CachedFile>& Cache() {
  static std::unordered_map<std::string, CachedFile> cache;
  return cache;
}

bool ResolveProfile(const char* file, Location* location) {
  return Resolve(ProfilePath(file).c_str(), location);
}

void Remember(const std::string& hostPath, const FileStamp& stamp,
              std::shared_ptr<const IniDocument> document) {
  auto& cache = Cache();
  if (cache.size() >= kMaxCachedFiles && !cache.count(hostPath)) cache.clear();
  cache.insert_or_assign(hostPath, CachedFile{stamp, std::move(document)});
}

enum class LoadState { kMissing, kLoaded, kUnusable };

// The parsed file. A missing file is empty; anything that is not a readable regular file
// (a directory, a device, a link, a read error) is unusable: empty to read, impossible to write.
LoadState Load(const Location& location, std::shared_ptr<const IniDocument>* document) {
  document->reset();
  if (location.directoryOnly()) return LoadState::kUnusable;
  // Non-blocking, so that a FIFO in the file's place cannot hang the installer.
  OwnedFd fd(location.Open(O_RDONLY | O_NONBLOCK));
  if (!fd) return errno == ENOENT ? LoadState::kMissing : LoadState::kUnusable;
  const std::string& hostPath = location.hostPath();
  struct stat info;
  if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return LoadState::kUnusable;
  FileStamp stamp(info);
  auto cached = Cache().find(hostPath);
  if (cached != Cache().end() && cached->second.stamp == stamp) {
    *document = cached->second.document;
    return LoadState::kLoaded;
  }
  std::string text;
  text.reserve(static_cast<size_t>(info.st_size));
  if (!ReadAll(fd.Get(), &text)) return LoadState::kUnusable;
  *document = std::make_shared<const IniDocument>(std::move(text));
  Remember(hostPath, stamp, *document);
  return LoadState::kLoaded;
}

// Whether a new file can take the entry's place: none is there, or a regular file the user may
// write (read-only is the lack of the owner's write permission, whoever runs the tests).
bool CanReplace(const Location& location) {
  struct stat old;
  if (location.Stat(&old) && (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR))) return false;
  return !location.directoryOnly() && !location.fullPath().names.empty();
}

bool IsDenied(const Location& location) {
  for (const std::string& denied : DeniedProfileWrites()) {
    Location deniedLocation;
    if (ResolveProfile(denied.c_str(), &deniedLocation) &&
        EqualsNoCase(deniedLocation.hostPath().c_str(), location.hostPath().c_str())) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<const IniDocument> DiskStore::ReadProfile(const char* file) {
  std::shared_ptr<const IniDocument> document;
  Location location;
  if (ResolveProfile(file, &location)) Load(location, &document);
  return document;
}

bool DiskStore::WriteProfile(const char* file, const char* section, const char* key,
                             const char* value) {
  Location location;
  if (!ResolveProfile(file, &location)) return false;
  if (!section || IsDenied(location)) return false;
  std::shared_ptr<const IniDocument> document;
  LoadState state = Load(location, &document);
  if (state == LoadState::kUnusable) return false;
  const IniDocument& ini = document ? *document : EmptyProfile();
  std::string text = EditedProfile(ini, section, key, value);
  if (text == ini.text() && (state == LoadState::kLoaded || !key || !value)) return true;
  if (!CanReplace(location) || !internal::ReplaceFile(location, text)) return false;
  const std::string& hostPath = location.hostPath();
  struct stat info;
  if (location.Stat(&info)) {
    Remember(hostPath, FileStamp(info), std::make_shared<const IniDocument>(std::move(text)));
  } else {
    Cache().erase(hostPath);
  }
  return true;
}

void DiskStore::Reset() {
  // The disk keeps nothing of its own but the parsed profiles.
  Cache().clear();
}

}  // namespace internal
}  // namespace host
