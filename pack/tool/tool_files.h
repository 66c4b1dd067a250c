// The files the packer reads and writes, behind one interface for the host and Windows builds.
// Paths are UTF-8 on both.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace packtool {

struct FolderEntry {
  std::string name;
  bool is_folder = false;
  bool is_file = false;  // a regular file (after following a link); neither: refused by callers
  uint64_t size = 0;
};

// The entries of a folder, links followed, without "." and "..". False with the reason when the
// folder cannot be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* problem);

// Opens a file of the running system; mode as fopen's.
FILE* OpenFile(const std::string& path, const char* mode);

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* problem);

// The folder holding the running program, without a trailing separator ("" when unknown).
std::string ProgramFolder();

// The absolute form of an existing folder, links resolved where the system does that ("" when
// it cannot be found).
std::string FullFolderPath(const std::string& folder);

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path);

// A file made beside `final_path` under a name nobody else uses, removed when the object goes
// away unless Commit() moved it to `final_path`: a failure never leaves a partial output.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Create(const std::string& final_path, std::string* problem);
  FILE* file() const { return file_; }
  const std::string& path() const { return path_; }
  // Closes the file (reporting a failed write) without moving it.
  bool Close(std::string* problem);
  // Closes and removes the file, keeping its name for a program that must create the file
  // itself; Commit() then moves what it made.
  void RemoveNow();
  // Closes the file and renames it to the final path, replacing what was there.
  bool Commit(std::string* problem);

 private:
  std::string final_path_;
  std::string path_;
  FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace packtool
