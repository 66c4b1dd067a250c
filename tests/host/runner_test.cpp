// The host runner tallow-host as script authors run it: its exit status, the registry file it
// loads and saves, where it looks for the script, and the programs it does not run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/host_platform.h"
#include "platform/registry.h"
#include "tests/host/host_test_files.h"

namespace {

using host_test::MakeDir;
using host_test::ReadFile;
using host_test::TempDir;
using host_test::WriteFile;

struct Outcome {
  int status;
  std::string errors;  // what it wrote on standard error
};

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    root_ = dir_ / "root";
    registry_ = dir_ / "registry.reg";
    ASSERT_TRUE(MakeDir(root_));
    ASSERT_TRUE(MakeDir(root_ + "/tallow"));
  }

  // Runs tallow-host with these arguments, drive C: on root_ and the registry in `registry`.
  Outcome Run(const std::vector<std::string>& arguments, const std::string& registry) {
    std::string errorsFile = dir_ / "errors.txt";
    pid_t pid = fork();
    if (pid == 0) {
      setenv("TALLOW_HOST_ROOT", root_.c_str(), 1);
      setenv("TALLOW_HOST_REGISTRY", registry.c_str(), 1);
      if (!freopen(errorsFile.c_str(), "w", stderr)) _exit(99);
      std::vector<char*> argv{const_cast<char*>(TALLOW_HOST_RUNNER)};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(TALLOW_HOST_RUNNER, argv.data());
      _exit(98);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errorsFile)};
  }

  TempDir dir_;
  std::string root_;
  std::string registry_;
};

TEST_F(RunnerTest, RegistryIsLoadedAndSavedAroundTheRunEvenWithLineBreaksInNames) {
  // A key name holding a carriage return, written through a variable.
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini",
                        "[main]\n%K=Software\\Two\rLines\n"
                        "regaddkey=CURRENT_USER\\%K%\n"
                        "#CURRENT_USER\\%K%\\Count=#2\n"
                        "^C:\\done.ini{r}ran=1\n"));
  Outcome first = Run({"setup.ini"}, registry_);
  EXPECT_EQ(0, first.status);
  EXPECT_EQ("", first.errors);
  EXPECT_EQ("[r]\r\nran=1\r\n", ReadFile(root_ + "/done.ini"));

  host::ResetPlatform();
  ASSERT_TRUE(host::LoadRegFile(registry_));
  reg::Key key;
  ASSERT_EQ(reg::kSuccess, reg::OpenKey(reg::kCurrentUser, "Software\\Two\rLines", &key));
  uint32_t count = 0, size = sizeof count;
  EXPECT_EQ(reg::kSuccess, reg::QueryValue(key, "Count", nullptr, &count, &size));
  EXPECT_EQ(2u, count);
  reg::CloseKey(key);

  // The second run starts from what the first one saved.
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini",
                        "[main]\n#CURRENT_USER\\Software\\Two\rLines\\Count=#3\n"));
  EXPECT_EQ(0, Run({"setup.ini"}, registry_).status);
  host::ResetPlatform();
  ASSERT_TRUE(host::LoadRegFile(registry_));
  ASSERT_EQ(reg::kSuccess, reg::OpenKey(reg::kCurrentUser, "Software\\Two\rLines", &key));
  EXPECT_EQ(reg::kSuccess, reg::QueryValue(key, "Count", nullptr, &count, &size));
  EXPECT_EQ(3u, count);
  reg::CloseKey(key);
  host::ResetPlatform();
}

TEST_F(RunnerTest, RegistryThatCannotBeSavedFailsTheRun) {
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini",
                        "[main]\nregaddkey=CURRENT_USER\\Software\\Lost\n^C:\\done.ini{r}ran=1\n"));
  Outcome outcome = Run({"setup.ini"}, dir_ / "missing/registry.reg");
  EXPECT_EQ(1, outcome.status);
  EXPECT_NE(std::string::npos, outcome.errors.find("could not be saved")) << outcome.errors;
  EXPECT_EQ("[r]\r\nran=1\r\n", ReadFile(root_ + "/done.ini")) << "the script ran";
}

TEST_F(RunnerTest, NothingRunsWhenTheSetUpIsWrong) {
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini", "[main]\n^C:\\done.ini{r}ran=1\n"));
  ASSERT_TRUE(WriteFile(dir_ / "outside.ini", "[main]\n^C:\\done.ini{r}ran=1\n"));
  ASSERT_TRUE(WriteFile(dir_ / "bad.reg", "not a registry file"));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string registry;
    const char* error;
  } cases[] = {
      {"unreadable registry file", {"setup.ini"}, dir_ / "bad.reg", "cannot be read"},
      {"script outside the root", {dir_ / "outside.ini"}, registry_, "outside the host root"},
      {"unknown option", {"--frobnicate", "setup.ini"}, registry_, "usage"},
      {"too many arguments", {"setup.ini", "main", "extra"}, registry_, "usage"},
  };
  for (const Case& c : cases) {
    Outcome outcome = Run(c.arguments, c.registry);
    EXPECT_EQ(2, outcome.status) << c.name;
    EXPECT_NE(std::string::npos, outcome.errors.find(c.error)) << c.name << ": " << outcome.errors;
    EXPECT_EQ("<missing>", ReadFile(root_ + "/done.ini")) << c.name;
  }
  EXPECT_EQ("not a registry file", ReadFile(dir_ / "bad.reg"));

  root_ = dir_ / "no-root";
  Outcome noRoot = Run({"setup.ini"}, registry_);
  EXPECT_EQ(2, noRoot.status);
  EXPECT_NE(std::string::npos, noRoot.errors.find("not a directory")) << noRoot.errors;
}

TEST_F(RunnerTest, ScriptIsFoundAsTallowExeWouldFindIt) {
  ASSERT_TRUE(MakeDir(root_ + "/setup"));
  ASSERT_TRUE(WriteFile(root_ + "/setup/by-path.ini", "[main]\n^C:\\done.ini{r}path=1\n"));
  ASSERT_TRUE(WriteFile(root_ + "/tallow/tallow.ini", "[main]\n^C:\\done.ini{r}default=1\n"));
  ASSERT_TRUE(WriteFile(root_ + "/root.ini", "[other]\n^C:\\done.ini{r}root=1\n"));
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {root_ + "/setup/by-path.ini"},  // a host path inside the root
           {},                              // tallow.ini beside the module, C:\tallow
           {"C:\\root.ini", "other"},       // a Windows path
       }) {
    EXPECT_EQ(0, Run(arguments, registry_).status);
  }
  EXPECT_EQ("[r]\r\npath=1\r\ndefault=1\r\nroot=1\r\n", ReadFile(root_ + "/done.ini"));
}

TEST_F(RunnerTest, ProgramsAreListedNotRunUnlessAsked) {
  ASSERT_TRUE(WriteFile(root_ + "/tallow/tool.exe", "#!/bin/sh\ntouch \"$1\"\n"));
  ASSERT_EQ(0, chmod((root_ + "/tallow/tool.exe").c_str(), 0755));
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini",
                        "[main]\nrun=C:\\tallow\\tool.exe " + dir_ / "ran" + "\n"));
  Outcome listed = Run({"setup.ini"}, registry_);
  EXPECT_EQ(0, listed.status);
  EXPECT_EQ("tallow-host: not run: C:\\tallow\\tool.exe " + dir_ / "ran" + "\n", listed.errors);
  EXPECT_EQ("<missing>", ReadFile(dir_ / "ran"));

  Outcome ran = Run({"--run-programs", "setup.ini"}, registry_);
  EXPECT_EQ(0, ran.status);
  EXPECT_EQ("", ran.errors);
  EXPECT_EQ("", ReadFile(dir_ / "ran"));
}

}  // namespace
