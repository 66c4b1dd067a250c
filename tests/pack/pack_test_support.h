// What the packer's tests share: a scratch folder, files in it, and runs of tallow-pack.
#pragma once

#include <string>
#include <vector>

namespace packtest {

// A new folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes the file, making the folders on its way.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// The names in a folder (not recursive), sorted.
std::vector<std::string> NamesIn(const std::string& folder);

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs a program (no shell) and collects its exit status and output.
ToolRun RunProgram(const std::vector<std::string>& argv);
ToolRun RunPack(const std::vector<std::string>& arguments);

// A fixture program built by the tests' CMake (fixtures/), or "" when the mingw-w64 tools were
// not there to build it.
std::string FixtureProgram(const std::string& name);

// A small medium: tallow.exe (the installer stand-in of `arch`, or plain bytes when there is
// none), a script and files in subfolders.
void MakeMedium(const std::string& folder, const std::string& installer_image);

}  // namespace packtest
