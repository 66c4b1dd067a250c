// Helpers of the Windows platform tests: unique names, a temporary directory that removes itself,
// and whole-file reads and writes.
#pragma once

#include <string>

// A name no other test run uses at the same time: prefix, process id and a counter.
std::string UniqueName(const char* prefix);

// A fresh directory under the Windows temporary directory, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "\" + name.
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

void WriteTextFile(const std::string& path, const std::string& text);
// The file's bytes; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
bool FileExists(const std::string& path);
