// What the contract tests of the profile and registry services need from the platform they run
// on. The same tests are compiled into the host test program and into the Windows test program
// (run under Wine); each links one implementation of these functions.
#pragma once

#include <string>

namespace contract {

// A fresh directory for one test's files, removed with its contents at the end. On the host the
// platform is reset and drive C: is mapped onto a new temporary directory holding C:\WINDOWS;
// on Windows it lies under the temporary directory.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The directory as a Windows path without a trailing backslash; empty when it could not be
  // made.
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Whole files by Windows path, bypassing the profile service. Reading first makes the system
// write out any profile change it still holds; "<missing>" when the file cannot be read.
bool WriteBytes(const std::string& windowsPath, const std::string& bytes);
std::string ReadBytes(const std::string& windowsPath);
bool MakeDirectory(const std::string& windowsPath);
void RemoveFile(const std::string& windowsPath);
// The names in a directory, sorted, without "." and "..".
std::string ListDirectory(const std::string& windowsPath);

// True where a profile write keeps every line it does not touch byte for byte, line ends and
// blank lines included, as Windows does. Wine writes the whole file anew, with its own line ends
// and without blank lines; only the lines' text and order are the same.
bool KeepsLineLayout();

// The Windows directory, where a profile named without a directory lives.
std::string WindowsDirectory();

// A name no other test run uses at the same time.
std::string UniqueName(const char* prefix);

}  // namespace contract
