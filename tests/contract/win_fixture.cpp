// The contract tests' platform on Windows: the real file system and registry.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/contract/contract_fixture.h"
#include "tests/win64/win_test_support.h"

namespace contract {
namespace {

TempDir* scratch = nullptr;

}  // namespace

Scratch::Scratch() {
  scratch = new TempDir();
  if (GetFileAttributesA(scratch->path().c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
    path_ = scratch->path();
  }
}

Scratch::~Scratch() {
  delete scratch;
  scratch = nullptr;
}

bool WriteBytes(const std::string& windowsPath, const std::string& bytes) {
  // The system's profile cache must not hold an older copy of the file.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, windowsPath.c_str());
  WriteTextFile(windowsPath, bytes);
  return ReadTextFile(windowsPath) == bytes;
}

std::string ReadBytes(const std::string& windowsPath) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, windowsPath.c_str());
  if (!FileExists(windowsPath)) return "<missing>";
  return ReadTextFile(windowsPath);
}

bool MakeDirectory(const std::string& windowsPath) {
  return CreateDirectoryA(windowsPath.c_str(), nullptr) != 0;
}

void RemoveFile(const std::string& windowsPath) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, windowsPath.c_str());
  DeleteFileA(windowsPath.c_str());
}

std::string ListDirectory(const std::string& windowsPath) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((windowsPath + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names) list += name + ";";
  return list;
}

bool KeepsLineLayout() {
  return false;
}

std::string WindowsDirectory() {
  char directory[MAX_PATH];
  GetWindowsDirectoryA(directory, MAX_PATH);
  return directory;
}

std::string UniqueName(const char* prefix) {
  return ::UniqueName(prefix);
}

}  // namespace contract
