// A script run on the host platform: a temporary drive C:, a script file, the script state.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/builtins.h"
#include "app/startup.h"
#include "dispatch/dispatcher.h"
#include "host_test_files.h"
#include "platform/file_system.h"
#include "platform/host/host_platform.h"
#include "platform/profile.h"
#include "regpath/reg_path.h"
#include "script/procedure.h"
#include "script/section_runner.h"
#include "script/vars.h"

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetPlatform();
    root_ = temp_.path();
    host::MapDrive('C', root_);
    std::filesystem::create_directories(root_ + "/WINDOWS/SYSTEM32");
    ResetStartupState();
    PrepareScriptState("C:\\tallow\\tallow.exe");
    ScriptPath = "C:\\script.ini";
  }

  void TearDown() override {
    ReleaseScriptState();
    ResetStartupState();
  }

  // Writes a file below drive C: ("dir/name.ini" for C:\dir\name.ini).
  void WriteFile(const std::string& relative, const std::string& text) {
    std::filesystem::path path = root_ + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  void WriteScript(const std::string& text) { WriteFile("script.ini", text); }

  int Run(const char* section) { return RunProcedure(section, ProcedureFor(MainWindow)); }

  // A variable's value, or "<none>" when there is no such variable.
  std::string Var(const char* name) {
    int index = Vars->FindVariable(name);
    return index < 0 ? "<none>" : (*Vars)[index].Value.c_str();
  }

  void SetVar(const char* name, const char* value) {
    (*Vars)[Vars->FindOrAddVariable(name)].Value = value;
  }

  std::string ReadIni(const char* file, const char* section, const char* key) {
    char buffer[1024];
    profile::GetString(section, key, buffer, sizeof buffer, file);
    return buffer;
  }

  // The contents of a file below drive C:, or "<missing>".
  std::string FileText(const std::string& relative) {
    return host_test::ReadFile(root_ + "/" + relative);
  }

  host_test::TempDir temp_;
  std::string root_;
};

// A file's bytes read through the platform's file services (the disk or the memory tree), or
// "<unreadable>".
inline std::string ReadThroughPlatform(const std::string& path) {
  FileHandle file = files::OpenForReading(path.c_str());
  if (!file) return "<unreadable>";
  char buffer[4096];
  std::string bytes;
  for (long got; (got = files::ReadBytes(file, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(got));
  files::CloseFile(file);
  return bytes;
}

inline bool KeyExists(const char* path) {
  reg::Key key;
  if (OpenRegKey(path, &key) != 0) return false;
  reg::CloseKey(key);
  return true;
}
