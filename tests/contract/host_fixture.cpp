// The contract tests' platform on the host: a fresh host platform with drive C: on a temporary
// directory, reached through the host's own path translation.
#include <stdio.h>

#include <string>

#include "platform/host/host_platform.h"
#include "tests/contract/contract_fixture.h"
#include "tests/host/host_test_files.h"

namespace contract {
namespace {

// One drive per test: the Scratch of the running test owns it.
host_test::TempDir* drive = nullptr;

}  // namespace

Scratch::Scratch() {
  host::ResetPlatform();
  drive = new host_test::TempDir();
  if (drive->path().empty()) return;
  host::MapDrive('C', drive->path());
  if (host_test::MakeDir(*drive / "WINDOWS") && host_test::MakeDir(*drive / "scratch")) {
    path_ = "C:\\scratch";
  }
}

Scratch::~Scratch() {
  host::ResetPlatform();
  delete drive;
  drive = nullptr;
}

bool WriteBytes(const std::string& windowsPath, const std::string& bytes) {
  return host_test::WriteFile(host::ToHostPath(windowsPath.c_str()), bytes);
}

std::string ReadBytes(const std::string& windowsPath) {
  return host_test::ReadFile(host::ToHostPath(windowsPath.c_str()));
}

bool MakeDirectory(const std::string& windowsPath) {
  return host_test::MakeDir(host::ToHostPath(windowsPath.c_str()));
}

void RemoveFile(const std::string& windowsPath) {
  remove(host::ToHostPath(windowsPath.c_str()).c_str());
}

std::string ListDirectory(const std::string& windowsPath) {
  std::string list;
  for (const std::string& name : host_test::ListDir(host::ToHostPath(windowsPath.c_str()))) {
    list += name + ";";
  }
  return list;
}

bool KeepsLineLayout() {
  return true;
}

std::string WindowsDirectory() {
  return "C:\\WINDOWS";
}

std::string UniqueName(const char* prefix) {
  static int counter = 0;
  return std::string(prefix) + std::to_string(++counter);
}

}  // namespace contract
