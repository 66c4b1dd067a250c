// Windows paths on the host, kept inside the directories mapped as drives.
//
// A path is first made full as Windows makes it (drive, current directory, "." and "..", which
// stops at the drive's root), then walked from its drive's directory one name at a time with
// openat and O_NOFOLLOW: every directory on the way is held open, so no symbolic link is ever
// followed and nothing renamed meanwhile can lead the walk out of the drive. The entry at the
// end is reached only through the directory that holds it (the *at calls), never by a host path.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/host/owned_fd.h"

namespace host {
namespace internal {

// MAX_PATH: a Windows path, and the full path made from it, must be shorter.
constexpr size_t kMaxPath = 260;

// A full Windows path: the drive and the names below its root, without ".", ".." or empty names.
struct FullPath {
  char drive = 0;
  std::vector<std::string> names;
  bool directoryOnly = false;  // written with a final separator: only a directory matches
  // The last name was written with a final '.', which Win32 drops from the path but a search
  // keeps: "*." finds the names without an extension.
  bool endsInDot = false;

  // "C:\dir\file", or "C:\" for the drive's root.
  std::string Text() const;
  // Text().size(), counted without making the text: every file service checks it.
  size_t TextLength() const;
};

// What GetFullPathName makes of a path: a path without a drive is on the current drive, a
// relative one below the current directory, "C:x" below the current directory of drive C: (its
// root unless C: is the current drive), ".." stops at the drive's root, and trailing dots and
// spaces leave the last name ("a.txt." is "a.txt") unless a separator follows. False for what names
// no file in the sandbox: an empty path, a network or device path (\\server\share, \\.\, \\?\),
// and a path or full path of MAX_PATH characters or more.
bool MakeFullPath(const char* windowsPath, FullPath* full);

// An entry reached inside a mapped drive: the open directory that holds it and its name there.
class Location {
 public:
  Location() = default;

  // The directory holding the entry (-1 when nothing was resolved).
  int directory() const { return directory_.Get(); }
  // The entry's name in that directory, spelled as on disk when it exists; "." for a drive's
  // root.
  const std::string& name() const { return name_; }
  bool directoryOnly() const { return directoryOnly_; }
  // The entry's host path, for keys and messages only: file calls go through directory().
  const std::string& hostPath() const { return hostPath_; }
  // The full Windows path it was resolved from.
  const FullPath& fullPath() const { return fullPath_; }

  // lstat of the entry: a symbolic link is reported as one, never followed.
  bool Stat(struct stat* info) const;
  // openat(directory, name) with O_NOFOLLOW and O_CLOEXEC added: -1 for a link.
  int Open(int flags, mode_t mode = 0) const;

 private:
  friend bool Resolve(const char* windowsPath, Location* location);

  OwnedFd directory_;
  std::string name_;
  bool directoryOnly_ = false;
  std::string hostPath_;
  FullPath fullPath_;
};

// Resolves a Windows path inside its drive. False when it names nothing in the sandbox (see
// MakeFullPath), lies on an unmapped drive, or when a directory on the way is missing, is no
// directory, or is a symbolic link.
bool Resolve(const char* windowsPath, Location* location);

// A drive mapped by MapMemoryDrive (host_platform.h): the memory tree holds all of it, and the
// walk above finds nothing there.
bool DriveInMemoryOnly(char letter);

// The current directory as a Windows path ("C:\" after a reset).
std::string CurrentDirectoryText();

}  // namespace internal
}  // namespace host
