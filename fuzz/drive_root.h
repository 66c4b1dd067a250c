// A directory for a fuzz target's drive C: that every run finds in the same state.
//
// In memory (Where::kMemory) there is no directory: drive C: is a drive in memory only
// (MapMemoryDrive in host_platform.h) and the layout is made in its tree at the start of each
// run (MakeInMemory), so that no run reaches the disk.
//
// The directory starts with a fixed layout of subdirectories and programs (empty executable
// files, which the host platform's launcher accepts as programs). A run may create, change or
// delete anything in it; Restore() notices that from the change times of the layout's entries
// (an entry added or removed anywhere below changes a directory that was there at the start)
// and then builds the layout afresh, so that no input sees what an earlier one left.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace fuzz {

class DriveRoot {
 public:
  enum class Where { kDisk, kMemory };
  // Relative paths; directories parents before children, programs in those directories.
  DriveRoot(std::vector<std::string> directories, std::vector<std::string> programs,
            Where where = Where::kDisk);
  ~DriveRoot();
  DriveRoot(const DriveRoot&) = delete;
  DriveRoot& operator=(const DriveRoot&) = delete;

  bool ok() const { return ok_; }
  // The directory on the disk; empty in memory.
  const std::string& path() const { return path_; }

  // Maps the drive as C: (with memory files on, in memory).
  void MapAsDriveC() const;

  // Puts a file in place (a new file renamed over the old one); the next Restore() takes it for
  // unchanged, and removes it only when the run changed something else.
  bool WriteFile(const std::string& relative, const std::string& content);
  // Back to the layout, when a run changed anything in it.
  void Restore();
  // Makes the layout in the memory tree of drive C:, which must be mapped (MapAsDriveC) with
  // memory files on; false when it cannot be made.
  bool MakeInMemory() const;

 private:
  bool Build();
  void Snapshot();
  bool Unchanged() const;

  bool ok_ = false;
  std::string path_;
  std::vector<std::string> entries_;  // the directories, then the programs
  size_t directories_ = 0;            // how many of the entries are directories
  Where where_;
  std::vector<struct timespec> changed_;  // change time of the root and of each entry
};

}  // namespace fuzz
