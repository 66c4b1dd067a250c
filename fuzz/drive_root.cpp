/*
 * Builds a fixed tree of directories and empty files and puts it back between runs. On the disk,
 * the constructor makes a temporary root and Build() fills it; Snapshot() then records change
 * times, which Restore() compares through Unchanged() before it rebuilds. In memory the
 * constructor and Restore() leave the drive alone, and the caller maps it and then calls
 * MakeInMemory().
 */
#include "fuzz/drive_root.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/host/host_platform.h"

namespace fuzz {
namespace {

// Level 0 is the starting directory, which is kept. Returning 0 continues the walk even when
// remove() failed.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW* walk) {
  if (walk->level > 0) remove(path);
  return 0;
}

// Everything below `path`, which stays.
void Empty(const std::string& path) {
  // Depth first, a directory comes after its contents, so remove() finds it empty; symbolic links
  // are not followed, so their targets stay.
  nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

DriveRoot::DriveRoot(std::vector<std::string> directories, std::vector<std::string> programs,
                     Where where)
    : entries_(std::move(directories)), directories_(entries_.size()), where_(where) {
  // Appended after directories_ was counted: with two directories and one program, indices 0 and 1
  // are directories and 2 is a file.
  entries_.insert(entries_.end(), programs.begin(), programs.end());
  if (where_ == Where::kMemory) {
    ok_ = true;
    return;
  }
  // A memory file system where there is one: the runs rebuild the layout often.
  std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  pattern += "/tallow-fuzz-XXXXXX";
  if (!mkdtemp(&pattern[0])) return;
  path_ = pattern;
  ok_ = Build();
  if (!ok_) {
    Empty(path_);
    rmdir(path_.c_str());
    // An empty path leaves the destructor nothing to remove.
    path_.clear();
  }
}

DriveRoot::~DriveRoot() {
  if (path_.empty()) return;
  Empty(path_);
  rmdir(path_.c_str());
}

bool DriveRoot::Build() {
  for (size_t i = 0; i < entries_.size(); ++i) {
    std::string path = path_ + "/" + entries_[i];
    if (i < directories_) {
      if (mkdir(path.c_str(), 0777) != 0) return false;
      continue;
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0777);
    if (fd < 0 || close(fd) != 0) return false;
  }
  Snapshot();
  return true;
}

void DriveRoot::Snapshot() {
  changed_.clear();
  struct stat info;
  changed_.push_back(stat(path_.c_str(), &info) == 0 ? info.st_ctim : timespec{});
  for (const std::string& entry : entries_) {
    std::string path = path_ + "/" + entry;
    // Entry i lands in slot i + 1, behind the root. lstat sees a link put in an entry's place, not
    // its target.
    changed_.push_back(lstat(path.c_str(), &info) == 0 ? info.st_ctim : timespec{});
  }
}

bool DriveRoot::Unchanged() const {
  struct stat info;
  if (stat(path_.c_str(), &info) != 0 || !SameTime(info.st_ctim, changed_[0])) return false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    std::string path = path_ + "/" + entries_[i];
    if (lstat(path.c_str(), &info) != 0 || !SameTime(info.st_ctim, changed_[i + 1])) return false;
  }
  return true;
}

bool DriveRoot::WriteFile(const std::string& relative, const std::string& content) {
  std::string path = path_ + "/" + relative;
  std::string temporary = path + ".~new";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  // close() comes first so that the descriptor is released even after a short write.
  ok = close(fd) == 0 && ok && rename(temporary.c_str(), path.c_str()) == 0;
  Snapshot();
  return ok;
}

void DriveRoot::Restore() {
  // In memory the layout is made afresh for each run.
  if (where_ == Where::kMemory || Unchanged()) return;
  Empty(path_);
  Build();
}

void DriveRoot::MapAsDriveC() const {
  if (where_ == Where::kMemory)
    host::MapMemoryDrive('C');
  else
    host::MapDrive('C', path_);
}

bool DriveRoot::MakeInMemory() const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    std::string path = "C:\\" + entries_[i];
    // The entry "a/b" becomes "C:\a\b".
    for (char& c : path) c = c == '/' ? '\\' : c;
    bool made = i < directories_ ? files::MakeDirectory(path.c_str())
                                 : host::SetMemoryFile(path.c_str(), std::string());
    if (!made) return false;
  }
  return true;
}

}  // namespace fuzz
