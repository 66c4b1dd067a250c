// Memory files: a script run that touches no disk, so that a fuzzer or a test runs thousands of
// scripts a second and every run starts from the same files. The files are the memory tree's
// (memory_tree.h); profiles parsed from them are kept here by their full paths.
#include "platform/host/memory_files.h"

#include <iterator>
#include <unordered_map>

#include "platform/host/host_platform.h"
#include "platform/host/memory_tree.h"
#include "platform/host/sandbox.h"
#include "platform/tstring.h"

namespace host {
namespace internal {
namespace {

struct MemoryFiles {
  bool on = false;
  std::unordered_map<std::string, MemoryFile> files;
};

MemoryFiles& Store() {
  static MemoryFiles store;
  return store;
}

}  // namespace

bool MemoryFilesOn() {
  return Store().on;
}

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
  auto found = Store().files.find(key);
  return found == Store().files.end() ? nullptr : &found->second;
}

void KeepMemoryFile(const std::string& key, MemoryFile file) {
  Store().files.insert_or_assign(key, std::move(file));
}

void ForgetMemoryFile(const std::string& key) {
  Store().files.erase(key);
}

void ForgetMemoryFilesUnder(const std::string& prefix) {
  auto& files = Store().files;
  for (auto it = files.begin(); it != files.end();) {
    it = it->first.compare(0, prefix.size(), prefix) == 0 ? files.erase(it) : std::next(it);
  }
}

void ResetMemoryFiles() {
  Store() = MemoryFiles();
  ResetMemoryTree();
}

}  // namespace internal

void UseMemoryFiles(bool use) {
  internal::Store().on = use;
  if (!use) {
    internal::Store().files.clear();
    internal::ResetMemoryTree();
  }
}

bool SetMemoryFile(const char* windowsPath, const std::string& text) {
  if (!internal::MemoryFilesOn()) return false;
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
  if (!internal::MemoryFilesOn() || !internal::ResolveInMemory(windowsPath, &place)) return false;
  const std::string* bytes = internal::MemoryFileBytes(place);
  if (!bytes) return false;
  *text = *bytes;
  return true;
}

}  // namespace host
