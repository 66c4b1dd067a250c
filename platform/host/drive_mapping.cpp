// Drive letters mapped onto host directories, and the translation of Windows paths.
//
// Windows file names ignore letter case and host ones do not, so each component of a path is
// matched against the existing entries without regard to ASCII case when no entry of exactly
// that name exists: "c:\windows\win.ini" then reaches the same file as "C:\WINDOWS\WIN.INI".
#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/tstring.h"

namespace host {
namespace {

std::map<char, std::string>& Drives() {
  static std::map<char, std::string> drives;
  return drives;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` whose name equals `name` ignoring ASCII case; the smallest such
// name when several do, so the choice does not depend on the directory's order.
bool FindNoCase(const std::string& directory, const std::string& name, std::string* match) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (!EqualsNoCase(entry->d_name, name.c_str())) continue;
    if (!found || *match > entry->d_name) *match = entry->d_name;
    found = true;
  }
  closedir(dir);
  return found;
}

// Appends the components of `rest` to `base` with '/' between them. While `resolve` holds,
// each component takes the spelling of an existing entry; once one is missing, the rest is
// taken as written (nothing below a missing entry can exist).
std::string AppendComponents(std::string base, const char* rest, bool resolve) {
  const char* p = rest;
  while (*p) {
    if (IsSeparator(*p)) {
      ++p;
      continue;
    }
    const char* end = p;
    while (*end && !IsSeparator(*end)) ++end;
    std::string component(p, end);
    std::string joined = base;
    if (!joined.empty() && joined.back() != '/') joined += '/';
    if (resolve && component != "." && component != ".." && !Exists(joined + component)) {
      std::string match;
      if (FindNoCase(base, component, &match)) {
        component = match;
      } else {
        resolve = false;
      }
    }
    base = joined + component;
    p = end;
  }
  // A trailing separator stays: "dir\" names a directory only, as on Windows.
  if (p != rest && IsSeparator(p[-1]) && !base.empty() && base.back() != '/') base += '/';
  return base;
}

}  // namespace

void MapDrive(char letter, const std::string& directory) {
  std::string dir = directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  Drives()[AsciiUpper(letter)] = dir;
}

std::string ToHostPath(const char* windowsPath) {
  if (!windowsPath) return std::string();
  if (IsDriveLetter(windowsPath[0]) && windowsPath[1] == ':') {
    char letter = AsciiUpper(windowsPath[0]);
    auto found = Drives().find(letter);
    // An unmapped drive names a directory that does not exist, so nothing on it resolves and
    // nothing can be created there.
    if (found == Drives().end()) {
      return AppendComponents(std::string("/nonexistent-drive-") + letter, windowsPath + 2, false);
    }
    return AppendComponents(found->second, windowsPath + 2, true);
  }
  return AppendComponents(IsSeparator(windowsPath[0]) ? "/" : "", windowsPath, true);
}

namespace internal {

std::string FromHostPath(const std::string& hostPath) {
  char bestLetter = 0;
  size_t bestLength = 0;
  for (const auto& [letter, dir] : Drives()) {
    bool inside = hostPath.compare(0, dir.size(), dir) == 0 &&
                  (hostPath.size() == dir.size() || hostPath[dir.size()] == '/' || dir == "/");
    if (inside && dir.size() >= bestLength) {
      bestLetter = letter;
      bestLength = dir.size();
    }
  }
  std::string result;
  std::string rest = hostPath;
  if (bestLetter) {
    result = std::string(1, bestLetter) + ":";
    rest = hostPath.substr(bestLength == 1 ? 0 : bestLength);
    if (rest.empty()) rest = "/";
  }
  for (char c : rest) result += c == '/' ? '\\' : c;
  return result;
}

void ResetDrives() {
  Drives().clear();
}

}  // namespace internal
}  // namespace host
