// Profile service on real INI files on disk.
//
// Scripts read their sections entry by entry, so a parsed file is kept and reused for as long
// as the file on disk is unchanged (same inode, size, change and modification times). Writes
// replace the whole file by renaming a complete new copy over it, so a file is never seen
// half-written, and a write that fails leaves the old file as it was. Files are reached through
// the sandbox's open directory that holds them, and a symbolic link is no file.
//
// With memory files on, a file is taken from the disk at most once, when first used, and from
// then on read and written in memory only (memory_files.h).
#include "platform/profile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "platform/host/file_replace.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/host/ini_document.h"
#include "platform/host/memory_files.h"
#include "platform/host/memory_tree.h"
#include "platform/host/sandbox.h"
#include "platform/random.h"
#include "platform/tstring.h"

namespace host {
namespace {

// Scripts touch a handful of files; a runaway number of them is not worth keeping.
constexpr size_t kMaxCachedFiles = 64;
constexpr const char* kSystemProfile = "WIN.INI";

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

// The runner's own profile (KeepPrivateProfile): its name (empty: none) and its text, parsed.
struct PrivateProfile {
  std::string name;
  std::shared_ptr<const IniDocument> document;
};

PrivateProfile& Private() {
  static PrivateProfile profile;
  return profile;
}

std::vector<std::string>& DeniedWrites() {
  static std::vector<std::string> denied;
  return denied;
}

const IniDocument& EmptyDocument() {
  static const IniDocument empty{std::string()};
  return empty;
}

// A file name without a directory or drive: a bare profile name lives in the Windows directory.
bool IsBareName(const char* file) {
  return !strpbrk(file, "\\/:");
}

std::string ProfilePath(const char* file) {
  return IsBareName(file) ? internal::WindowsDirectory() + "\\" + file : std::string(file);
}

bool ResolveProfile(const char* file, internal::Location* location) {
  return internal::Resolve(ProfilePath(file).c_str(), location);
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
LoadState Load(const internal::Location& location, std::shared_ptr<const IniDocument>* document) {
  document->reset();
  if (location.directoryOnly()) return LoadState::kUnusable;
  // Non-blocking, so that a FIFO in the file's place cannot hang the installer.
  int fd = location.Open(O_RDONLY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? LoadState::kMissing : LoadState::kUnusable;
  const std::string& hostPath = location.hostPath();
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return LoadState::kUnusable;
  }
  FileStamp stamp(info);
  auto cached = Cache().find(hostPath);
  if (cached != Cache().end() && cached->second.stamp == stamp) {
    close(fd);
    *document = cached->second.document;
    return LoadState::kLoaded;
  }
  std::string text;
  text.reserve(static_cast<size_t>(info.st_size));
  bool read = internal::ReadAll(fd, &text);
  close(fd);
  if (!read) return LoadState::kUnusable;
  *document = std::make_shared<const IniDocument>(std::move(text));
  Remember(hostPath, stamp, *document);
  return LoadState::kLoaded;
}

// Whether a new file can take the entry's place: none is there, or a regular file the user may
// write (read-only is the lack of the owner's write permission, whoever runs the tests).
bool CanReplace(const internal::Location& location) {
  struct stat old;
  if (location.Stat(&old) && (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR))) return false;
  return !location.directoryOnly() && !location.fullPath().names.empty();
}

bool IsDenied(const internal::Location& location) {
  for (const std::string& denied : DeniedWrites()) {
    internal::Location deniedLocation;
    if (ResolveProfile(denied.c_str(), &deniedLocation) &&
        EqualsNoCase(deniedLocation.hostPath().c_str(), location.hostPath().c_str())) {
      return true;
    }
  }
  return false;
}

// A profile file's name in the memory store (valid until the next call). Most names are full
// paths, which are looked up without making a copy.
const std::string& MemoryKey(const char* file) {
  return internal::MemoryFileKey(IsBareName(file) ? ProfilePath(file).c_str() : file);
}

bool IsDeniedInMemory(const std::string& key) {
  for (const std::string& denied : DeniedWrites()) {
    if (MemoryKey(denied.c_str()) == key) return true;
  }
  return false;
}

// The memory file under `key`, parsed from the memory tree when it is not kept yet; null when the
// tree holds no readable file there.
const internal::MemoryFile* KeptFile(const char* file, const std::string& key) {
  if (const internal::MemoryFile* kept = internal::FindMemoryFile(key)) return kept;
  internal::MemoryPlace place;
  if (!internal::ResolveInMemory(ProfilePath(file).c_str(), &place)) return nullptr;
  const std::string* bytes = internal::MemoryFileBytes(place);
  if (!bytes) return nullptr;
  internal::KeepMemoryFile(key, {std::make_shared<const IniDocument>(*bytes)});
  return internal::FindMemoryFile(key);
}

// The section's key names, each NUL-terminated, closed by one more NUL; a list that does not
// fit is cut so that it still ends in two NULs within `size` bytes.
void FillKeyList(const IniDocument::Section* section, char* buffer, size_t size) {
  size_t used = 0;
  if (section) {
    for (const IniDocument::Entry& entry : section->entries) {
      size_t length = entry.key.size() + 1;
      if (used + length + 1 <= size) {
        memcpy(buffer + used, entry.key.c_str(), length);
        used += length;
        continue;
      }
      if (used + 2 <= size) {
        size_t room = size - 2 - used;
        memcpy(buffer + used, entry.key.data(), room);
        buffer[size - 2] = '\0';
        buffer[size - 1] = '\0';
        return;
      }
      break;  // the last whole key already filled all but the closing NUL
    }
  }
  buffer[used] = '\0';
  if (used == 0 && size >= 2) buffer[1] = '\0';
}

// The file's text as a read sees it: null for a file that is missing or unusable.
std::shared_ptr<const IniDocument> ReadDocument(const char* file) {
  std::shared_ptr<const IniDocument> document;
  if (!file || !*file) return document;
  if (internal::IsPrivateProfile(file)) return Private().document;
  if (internal::MemoryFilesOn()) {
    const std::string& key = MemoryKey(file);
    const internal::MemoryFile* kept = key.empty() ? nullptr : KeptFile(file, key);
    if (kept) document = kept->document;
    return document;
  }
  internal::Location location;
  if (ResolveProfile(file, &location)) Load(location, &document);
  return document;
}

// `file` is null or empty when it names no file.
void GetFrom(const char* file, const char* section, const char* key, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  std::shared_ptr<const IniDocument> document;
  // Only a null section is no name; an empty one names the section "[]".
  bool named = section != nullptr;
  if (named) document = ReadDocument(file);
  const IniDocument& ini = document ? *document : EmptyDocument();
  const IniDocument::Section* found = named ? ini.FindSection(section) : nullptr;
  if (!key) {
    FillKeyList(found, buffer, size);
    return;
  }
  const IniDocument::Entry* entry = found ? found->Find(key) : nullptr;
  CopyTruncated(buffer, size, entry ? entry->value.c_str() : "");
}

// The text of `ini` after the write: a null value deletes the entry and a null key the whole
// section, as Windows does.
std::string Edited(const IniDocument& ini, const char* section, const char* key,
                   const char* value) {
  return !key     ? ini.WithoutSection(section)
         : !value ? ini.WithoutEntry(section, key)
                  : ini.WithValue(section, key, value);
}

// A write with memory files on: the same outcomes as on the disk, in the memory tree.
bool WriteToMemory(const char* file, const char* section, const char* key, const char* value) {
  std::string memoryKey = MemoryKey(file);
  if (memoryKey.empty() || !section || IsDeniedInMemory(memoryKey)) return false;
  internal::MemoryPlace place;
  if (!internal::ResolveInMemory(ProfilePath(file).c_str(), &place)) return false;
  // A directory or an unreadable file in the file's place can be neither read nor written.
  if (place.node && !internal::MemoryFileBytes(place)) return false;
  const internal::MemoryFile* kept = place.node ? KeptFile(file, memoryKey) : nullptr;
  std::shared_ptr<const IniDocument> document = kept ? kept->document : nullptr;
  const IniDocument& ini = document ? *document : EmptyDocument();
  std::string text = Edited(ini, section, key, value);
  if (text == ini.text() && (document || !key || !value)) return true;
  if (place.node && (place.node->attributes & files::kReadOnly)) return false;
  auto edited = std::make_shared<const IniDocument>(text);
  if (!internal::WriteMemoryFile(place, std::move(text))) return false;
  internal::KeepMemoryFile(memoryKey, {std::move(edited)});
  return true;
}

bool WriteTo(const internal::Location& location, const char* section, const char* key,
             const char* value) {
  if (!section || IsDenied(location)) return false;
  std::shared_ptr<const IniDocument> document;
  LoadState state = Load(location, &document);
  if (state == LoadState::kUnusable) return false;
  const IniDocument& ini = document ? *document : EmptyDocument();
  std::string text = Edited(ini, section, key, value);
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

}  // namespace

void DenyProfileWrites(const char* windowsPath, bool deny) {
  auto& denied = DeniedWrites();
  for (auto it = denied.begin(); it != denied.end();) {
    it = EqualsNoCase(it->c_str(), windowsPath) ? denied.erase(it) : it + 1;
  }
  if (deny) denied.push_back(windowsPath);
}

std::string KeepPrivateProfile(const std::string& text) {
  char digits[2 * 8 + 1];
  sys::RandomHexName(digits, 8);
  std::string name = std::string("\\\\?\\tallow-run\\") + digits + ".ini";
  Private() = {name, std::make_shared<const IniDocument>(text)};
  return name;
}

namespace internal {

bool IsPrivateProfile(const char* name) {
  return !Private().name.empty() && Private().name == name;
}

void ResetProfiles() {
  Private() = PrivateProfile();
  Cache().clear();
  DeniedWrites().clear();
  ResetMemoryFiles();
}

}  // namespace internal
}  // namespace host

namespace profile {

// An empty file name names no file: reads give nothing and writes fail.
void GetString(const char* section, const char* key, char* buffer, size_t size, const char* file) {
  host::GetFrom(file, section, key, buffer, size);
}

bool WriteString(const char* section, const char* key, const char* value, const char* file) {
  if (!file || !*file) return false;
  if (host::internal::MemoryFilesOn()) return host::WriteToMemory(file, section, key, value);
  host::internal::Location location;
  if (!host::ResolveProfile(file, &location)) return false;
  return host::WriteTo(location, section, key, value);
}

void GetSystemString(const char* section, const char* key, char* buffer, size_t size) {
  GetString(section, key, buffer, size, host::kSystemProfile);
}

bool WriteSystemString(const char* section, const char* key, const char* value) {
  return WriteString(section, key, value, host::kSystemProfile);
}

}  // namespace profile
