// Drive letters mapped onto host directories, the current directory, and the walk that keeps
// every Windows path inside its drive.
//
// Windows file names ignore letter case and host ones do not, so each name on the way is
// matched against the existing entries without regard to ASCII case when no entry of exactly
// that name exists: "c:\windows\win.ini" then reaches the same file as "C:\WINDOWS\WIN.INI".
#include "platform/host/sandbox.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "platform/ascii.h"
#include "platform/host/file_store.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/host/owned_dir.h"
#include "platform/tstring.h"

namespace host {
namespace internal {
namespace {

struct Sandbox {
  std::map<char, std::string> drives;  // letter -> host directory, without a final '/'
  FullPath current;                    // the current directory
  std::set<char> inMemoryOnly;         // drives with no directory on the disk
};

FullPath DriveRoot(char letter) {
  FullPath root;
  root.drive = letter;
  return root;
}

Sandbox& State() {
  static Sandbox sandbox{{}, DriveRoot('C'), {}};
  return sandbox;
}

const std::string* DriveDirectory(char letter) {
  auto found = State().drives.find(letter);
  return found == State().drives.end() ? nullptr : &found->second;
}

// Adds the names of `rest` to `full`: "." stays, ".." goes up but never above the root, and the
// last name loses its trailing dots and spaces as Win32 drops them.
void AppendNames(const char* rest, FullPath* full) {
  const char* p = rest;
  bool endsInName = false;
  while (*p) {
    if (IsPathSeparator(*p)) {
      ++p;
      continue;
    }
    const char* end = p;
    while (*end && !IsPathSeparator(*end)) ++end;
    size_t length = static_cast<size_t>(end - p);
    endsInName = false;
    if (length == 2 && p[0] == '.' && p[1] == '.') {
      if (!full->names.empty()) full->names.pop_back();
    } else if (length != 1 || p[0] != '.') {
      full->names.emplace_back(p, end);
      endsInName = true;
    }
    p = end;
  }
  full->directoryOnly = p != rest && IsPathSeparator(p[-1]);
  full->endsInDot = false;
  if (!endsInName || full->directoryOnly) return;
  std::string& last = full->names.back();
  full->endsInDot = last.back() == '.';
  while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
  if (last.empty()) full->names.pop_back();
}

// The entry of the open directory whose name is `name`, exactly or else without regard to ASCII
// case (the smallest such name when several are, so the choice does not depend on the
// directory's order). False when there is none.
bool FindEntry(int directory, const std::string& name, std::string* found) {
  struct stat info;
  if (fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    *found = name;
    return true;
  }
  OwnedDir dir =
      OpenDirectoryStream(OwnedFd(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!dir) return false;
  bool matched = false;
  while (const dirent* entry = readdir(dir.Get())) {
    if (!EqualsNoCase(entry->d_name, name.c_str())) continue;
    if (!matched || *found > entry->d_name) *found = entry->d_name;
    matched = true;
  }
  return matched;
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

}  // namespace

size_t FullPath::TextLength() const {
  size_t length = 3;  // "C:\"
  for (const std::string& name : names) length += name.size() + 1;
  return names.empty() ? length : length - 1;
}

std::string FullPath::Text() const {
  std::string text(1, drive);
  text += ":\\";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) text += '\\';
    text += names[i];
  }
  return text;
}

bool MakeFullPath(const char* windowsPath, FullPath* full) {
  if (!windowsPath || !*windowsPath || strlen(windowsPath) >= kMaxPath) return false;
  const FullPath& current = State().current;
  const char* rest = windowsPath;
  if (IsPathSeparator(windowsPath[0]) && IsPathSeparator(windowsPath[1])) return false;
  if (IsAsciiLetter(windowsPath[0]) && windowsPath[1] == ':') {
    char letter = AsciiUpper(windowsPath[0]);
    rest = windowsPath + 2;
    *full = letter == current.drive && !IsPathSeparator(*rest) ? current : DriveRoot(letter);
  } else {
    *full = IsPathSeparator(*rest) ? DriveRoot(current.drive) : current;
  }
  AppendNames(rest, full);
  return full->TextLength() < kMaxPath;
}

bool Location::Stat(struct stat* info) const {
  return directory_ && fstatat(directory_.Get(), name_.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0;
}

int Location::Open(int flags, mode_t mode) const {
  if (!directory_) return -1;
  return openat(directory_.Get(), name_.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool Resolve(const char* windowsPath, Location* location) {
  location->directory_.Reset();
  FullPath full;
  if (!MakeFullPath(windowsPath, &full)) return false;
  const std::string* root = DriveDirectory(full.drive);
  if (!root) return false;
  // The drive's own directory is the runner's choice; links in its host path are followed.
  OwnedFd directory(open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory) return false;
  std::string hostPath = *root;
  std::string name = ".";
  for (size_t i = 0; i < full.names.size(); ++i) {
    if (!FindEntry(directory.Get(), full.names[i], &name)) name = full.names[i];
    if (i + 1 == full.names.size()) break;
    directory.Reset(
        openat(directory.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory) return false;
    hostPath = Join(hostPath, name);
  }
  location->directory_ = std::move(directory);
  location->name_ = name;
  location->directoryOnly_ = full.directoryOnly;
  location->hostPath_ = full.names.empty() ? hostPath : Join(hostPath, name);
  location->fullPath_ = std::move(full);
  return true;
}

std::string CurrentDirectoryText() {
  return State().current.Text();
}

bool DriveInMemoryOnly(char letter) {
  return State().inMemoryOnly.count(letter) != 0;
}

void ResetDrives() {
  State() = Sandbox{{}, DriveRoot('C'), {}};
}

}  // namespace internal

void MapDrive(char letter, const std::string& directory) {
  std::string dir = directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  internal::State().drives[AsciiUpper(letter)] = dir;
  internal::State().inMemoryOnly.erase(AsciiUpper(letter));
  internal::Files().DriveMapped(AsciiUpper(letter));
}

void MapMemoryDrive(char letter) {
  internal::State().drives.erase(AsciiUpper(letter));
  internal::State().inMemoryOnly.insert(AsciiUpper(letter));
  internal::Files().DriveMapped(AsciiUpper(letter));
}

bool SetCurrentDirectory(const char* windowsPath) {
  internal::FullPath directory;
  if (!internal::Files().FindDirectory(windowsPath, &directory)) return false;
  internal::State().current = directory;
  internal::State().current.directoryOnly = false;
  return true;
}

std::string ToHostPath(const char* windowsPath) {
  internal::Location location;
  struct stat info;
  if (!internal::Resolve(windowsPath, &location)) return std::string();
  if (location.Stat(&info) && S_ISLNK(info.st_mode)) return std::string();
  return location.hostPath();
}

std::string FromHostPath(const std::string& hostPath) {
  char real[PATH_MAX];
  if (!realpath(hostPath.c_str(), real)) return std::string();
  std::string path = real;
  for (const auto& [letter, directory] : internal::State().drives) {
    char root[PATH_MAX];
    if (!realpath(directory.c_str(), root)) continue;
    size_t length = strlen(root);
    bool inside = path.compare(0, length, root) == 0 &&
                  (path.size() == length || path[length] == '/' || length == 1);
    if (!inside) continue;
    std::string windowsPath(1, letter);
    windowsPath += ':';
    std::string below = path.substr(length == 1 ? 1 : length);
    if (below.empty() || below[0] != '/') windowsPath += '\\';
    for (char c : below) windowsPath += c == '/' ? '\\' : c;
    return windowsPath;
  }
  return std::string();
}

}  // namespace host
