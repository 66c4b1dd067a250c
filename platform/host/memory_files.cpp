// Memory files: a script run that touches no disk, so that a fuzzer or a test runs thousands of
// scripts a second and every run starts from the same files. The files are the memory tree's
// (memory_tree.h); the memory store's profiles, parsed from them, are kept here by their full
// paths.
#include "platform/host/memory_files.h"

#include <iterator>
#include <unordered_map>

#include "platform/host/file_store.h"
#include "platform/host/host_platform.h"
#include "platform/host/memory_store.h"
#include "platform/host/memory_tree.h"
#include "platform/host/profile_files.h"
#include "platform/host/sandbox.h"
#include "platform/tstring.h"

namespace host {
namespace internal {
namespace {

std::unordered_map<std::string, MemoryFile>& Kept() {
  static std::unordered_map<std::string, MemoryFile> files;
  return files;
}

}  // namespace

const std::string& MemoryFileKey(const char* windowsPath) {
  // A script's entries read its own file while its commands write others (results files,
  // WIN.INI): the keys of the last few full paths are kept, since a full path's key depends on
  // its text alone. A relative path depends on the current directory and is worked out anew.
  struct Known {
    std::string path, key;
  };
  constexpr size_t kKept = 4;
  static Known known[kKept];
  static size_t next = 0;
  static std::string relativeKey;
  bool absolute = windowsPath && windowsPath[0] && windowsPath[1] == ':' &&
                  (windowsPath[2] == '\\' || windowsPath[2] == '/');
  if (absolute) {
    for (const Known& entry : known) {
      if (!entry.path.empty() && entry.path == windowsPath) return entry.key;
    }
  }
  std::string& key = absolute ? known[next].key : relativeKey;
  key.clear();
  FullPath full;
  if (MakeFullPath(windowsPath, &full) && !full.directoryOnly) {
    key = full.Text();
    for (char& c : key) c = AsciiUpper(c);
  }
  if (!absolute) return key;
  known[next].path = windowsPath;
  const std::string& kept = known[next].key;
  next = (next + 1) % kKept;
  return kept;
}

const MemoryFile* FindMemoryFile(const std::string& key) {
  auto found = Kept().find(key);
  return found == Kept().end() ? nullptr : &found->second;
}

void KeepMemoryFile(const std::string& key, MemoryFile file) {
  Kept().insert_or_assign(key, std::move(file));
}

void ForgetMemoryFile(const std::string& key) {
  Kept().erase(key);
}

void ForgetMemoryFilesUnder(const std::string& prefix) {
  auto& files = Kept();
  for (auto it = files.begin(); it != files.end();) {
    it = it->first.compare(0, prefix.size(), prefix) == 0 ? files.erase(it) : std::next(it);
  }
}

namespace {

// A profile file's name in the memory store (valid until the next call). Most names are full
// paths, which are looked up without making a copy.
const std::string& MemoryKey(const char* file) {
  return MemoryFileKey(IsBareProfileName(file) ? ProfilePath(file).c_str() : file);
}

bool IsDeniedInMemory(const std::string& key) {
  for (const std::string& denied : DeniedProfileWrites()) {
    if (MemoryKey(denied.c_str()) == key) return true;
  }
  return false;
}

// The memory file under `key`, parsed from the memory tree when it is not kept yet; null when the
// tree holds no readable file there.
const MemoryFile* KeptFile(const char* file, const std::string& key) {
  if (const MemoryFile* kept = FindMemoryFile(key)) return kept;
  MemoryPlace place;
  if (!ResolveInMemory(ProfilePath(file).c_str(), &place)) return nullptr;
  const std::string* bytes = MemoryFileBytes(place);
  if (!bytes) return nullptr;
  KeepMemoryFile(key, {std::make_shared<const IniDocument>(*bytes)});
  return FindMemoryFile(key);
}

}  // namespace

std::shared_ptr<const IniDocument> MemoryStore::ReadProfile(const char* file) {
  const std::string& key = MemoryKey(file);
  const MemoryFile* kept = key.empty() ? nullptr : KeptFile(file, key);
  return kept ? kept->document : nullptr;
}

// The same outcomes as on the disk, in the memory tree.
bool MemoryStore::WriteProfile(const char* file, const char* section, const char* key,
                               const char* value) {
  std::string memoryKey = MemoryKey(file);
  if (memoryKey.empty() || !section || IsDeniedInMemory(memoryKey)) return false;
  MemoryPlace place;
  if (!ResolveInMemory(ProfilePath(file).c_str(), &place)) return false;
  // A directory or an unreadable file in the file's place can be neither read nor written.
  if (place.node && !MemoryFileBytes(place)) return false;
  const MemoryFile* kept = place.node ? KeptFile(file, memoryKey) : nullptr;
  std::shared_ptr<const IniDocument> document = kept ? kept->document : nullptr;
  const IniDocument& ini = document ? *document : EmptyProfile();
  std::string text = EditedProfile(ini, section, key, value);
  if (text == ini.text() && (document || !key || !value)) return true;
  if (place.node && (place.node->attributes & files::kReadOnly)) return false;
  auto edited = std::make_shared<const IniDocument>(text);
  // A new file in the old one's place, as on the disk.
  if (!ReplaceMemoryFile(place, std::move(text))) return false;
  KeepMemoryFile(memoryKey, {std::move(edited)});
  return true;
}

void MemoryStore::Reset() {
  Kept().clear();
  ResetMemoryTree();
}

}  // namespace internal

bool SetMemoryFile(const char* windowsPath, const std::string& text) {
  if (!internal::MemoryStoreChosen()) return false;
  internal::MemoryPlace place;
  internal::FullPath full;
  if (!internal::MakeFullPath(windowsPath, &full) || full.directoryOnly || full.names.empty())
    return false;
  internal::FullPath directory = full;
  directory.names.pop_back();
  return internal::MakeMemoryDirectories(directory) &&
         internal::ResolveInMemory(windowsPath, &place) && internal::WriteMemoryFile(place, text);
}

bool GetMemoryFile(const char* windowsPath, std::string* text) {
  internal::MemoryPlace place;
  if (!internal::MemoryStoreChosen() || !internal::ResolveInMemory(windowsPath, &place))
    return false;
  const std::string* bytes = internal::MemoryFileBytes(place);
  if (!bytes) return false;
  *text = *bytes;
  return true;
}

}  // namespace host
