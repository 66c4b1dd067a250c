// The runner tallow-run as script authors run it: its exit status, the registry file it loads
// and saves, where it looks for the script, the programs it does not run, the answers it gives
// the dialogs and the report of what changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host_platform.h"
#include "platform/registry.h"
#include "tests/host/host_test_files.h"

namespace {

using host_test::ListDir;
using host_test::MakeDir;
using host_test::ReadFile;
using host_test::TempDir;
using host_test::WriteFile;

// A table's mark for a file the script must not have written.
constexpr const char* kMissingFile = nullptr;

struct Outcome {
  int status;
  std::string errors;  // what it wrote on standard error
  std::string output;  // and on standard output: the transcript and the report
};

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    sandbox_ = dir_ / "sandbox";
    root_ = sandbox_ + "/C";
    registry_ = dir_ / "registry.reg";
    temp_ = dir_ / "temp";
    ASSERT_TRUE(MakeDir(sandbox_));
    ASSERT_TRUE(MakeDir(root_));
    ASSERT_TRUE(MakeDir(root_ + "/tallow"));
    ASSERT_TRUE(MakeDir(temp_));
  }

  // Whatever the run's end, the runner leaves nothing in the temporary directory.
  void TearDown() override { EXPECT_EQ(std::vector<std::string>{}, ListDir(temp_)); }

  // Starts tallow-run with these arguments, the sandbox sandbox_, the registry in `registry` and
  // TMPDIR temp_; its process.
  pid_t Start(const std::vector<std::string>& arguments, const std::string& registry) {
    std::string errorsFile = dir_ / "errors.txt";
    std::string outputFile = dir_ / "output.txt";
    pid_t pid = fork();
    if (pid == 0) {
      unsetenv("TALLOW_ANSWERS");
      unsetenv("TALLOW_LOG");
      setenv("TMPDIR", temp_.c_str(), 1);
      if (!freopen(errorsFile.c_str(), "w", stderr)) _exit(99);
      if (!freopen(outputFile.c_str(), "w", stdout)) _exit(99);
      std::vector<std::string> all{"--sandbox", sandbox_, "--registry", registry};
      all.insert(all.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv{const_cast<char*>(TALLOW_RUN)};
      for (const std::string& argument : all) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(TALLOW_RUN, argv.data());
      _exit(98);
    }
    return pid;
  }

  // Waits for a started run's end; the exit status is -1 when a signal ended it.
  Outcome Finish(pid_t pid) {
    int status = -1;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir_ / "errors.txt"),
            ReadFile(dir_ / "output.txt")};
  }

  // Runs tallow-run with these arguments, the sandbox sandbox_ and the registry in `registry`.
  Outcome Run(const std::vector<std::string>& arguments, const std::string& registry) {
    return Finish(Start(arguments, registry));
  }

  TempDir dir_;
  std::string sandbox_;
  std::string root_;
  std::string registry_;
  std::string temp_;
};

// Whether a file or directory named `name` is anywhere below `directory`, links not followed.
bool FoundBelow(const std::string& directory, const std::string& name) {
  for (const std::string& entry : ListDir(directory)) {
    std::string path = directory + "/" + entry;
    struct stat info;
    if (entry == name) return true;
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && FoundBelow(path, name))
      return true;
  }
  return false;
}

// Whether a folder the runner once kept in /tmp ("tallow-run-*", whoever's run made it) holds
// `text` in a file's name or bytes: left behind by the run that was given that text.
bool LeftInTmp(const std::string& text) {
  for (const std::string& entry : ListDir("/tmp")) {
    if (entry.compare(0, 11, "tallow-run-") != 0) continue;
    for (const std::string& name : ListDir("/tmp/" + entry)) {
      if (name.find(text) != std::string::npos ||
          ReadFile("/tmp/" + entry + "/" + name).find(text) != std::string::npos)
        return true;
    }
  }
  return false;
}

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
      {"script outside the sandbox", {dir_ / "outside.ini"}, registry_, "outside the sandbox"},
      {"unreadable answers file",
       {"--answers", dir_ / "none.ini", "setup.ini"},
       registry_,
       "cannot be read"},
      {"option without its value", {"setup.ini", "--answers"}, registry_, "usage"},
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

  sandbox_ = dir_ / "no-sandbox";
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
           {root_ + "/setup/by-path.ini"},  // a host path inside the sandbox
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
  // A Windows program is no host executable: it is listed even when programs run.
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.exe", "MZ"));
  ASSERT_TRUE(WriteFile(
      root_ + "/tallow/setup.ini",
      "[main]\nrun=C:\\tallow\\tool.exe " + dir_ / "ran" + "\nrun2=C:\\tallow\\setup.exe /q\n"));
  Outcome listed = Run({"setup.ini"}, registry_);
  EXPECT_EQ(0, listed.status);
  EXPECT_EQ("", listed.errors);
  EXPECT_NE(std::string::npos,
            listed.output.find("  programs recorded, not run:\n"
                               "    C:\\tallow\\tool.exe " +
                               dir_ / "ran" + "\n    C:\\tallow\\setup.exe /q\n"))
      << listed.output;
  EXPECT_EQ("<missing>", ReadFile(dir_ / "ran"));

  Outcome ran = Run({"--run-programs", "setup.ini"}, registry_);
  EXPECT_EQ(0, ran.status);
  EXPECT_EQ("", ran.errors);
  EXPECT_EQ("", ReadFile(dir_ / "ran"));
  EXPECT_NE(std::string::npos, ran.output.find("  programs recorded, not run:\n"
                                               "    C:\\tallow\\setup.exe /q\n"))
      << ran.output;
}

// The exit status is the installer's unattended exit code cut to 8 bits (1602 is 66, 1603 is
// 67, 3010 is 194), and the last line names the whole code.
TEST_F(RunnerTest, ExitStatusTellsHowTheUnattendedRunEnded) {
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini",
                        "[main]\ndialog=Ask\n^C:\\done.ini{r}after=%CHOICE%\n"
                        "[Ask]\nresid=LANGUAGE_\ntext9=CHOICE, none\nok4=English\n"
                        "[English]\n%LANG=_E\n"
                        "[fails]\nabort=\n[restarts]\nreboot=\n"));
  ASSERT_TRUE(WriteFile(dir_ / "answers.ini", "[Ask]\nresult=4\ntext9=typed\n"));
  ASSERT_TRUE(WriteFile(dir_ / "empty.ini", ""));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* lastLine;
    const char* after;  // what the script wrote after the dialog
  } cases[] = {
      {"answered",
       {"--answers", dir_ / "answers.ini", "setup.ini"},
       0,
       "exit code 0: success",
       "typed"},
      {"not answered",
       {"--answers", dir_ / "empty.ini", "setup.ini"},
       66,
       "exit code 1602: a dialog was not answered",
       kMissingFile},
      {"no answers file at all",
       {"setup.ini"},
       66,
       "exit code 1602: a dialog was not answered",
       kMissingFile},
      {"failing start section",
       {"setup.ini", "fails"},
       67,
       "exit code 1603: the start section failed",
       kMissingFile},
      {"restart",
       {"setup.ini", "restarts"},
       194,
       "exit code 3010: success, restart needed",
       kMissingFile},
  };
  for (const Case& c : cases) {
    unlink((root_ + "/done.ini").c_str());
    Outcome outcome = Run(c.arguments, registry_);
    EXPECT_EQ(c.status, outcome.status) << c.name;
    EXPECT_NE(std::string::npos, outcome.output.find(std::string("\n") + c.lastLine + "\n"))
        << c.name << ": " << outcome.output;
    std::string done = ReadFile(root_ + "/done.ini");
    if (c.after == kMissingFile)
      EXPECT_EQ("<missing>", done) << c.name;
    else
      EXPECT_EQ(std::string("[r]\r\nafter=") + c.after + "\r\n", done) << c.name;
  }
}

// An empty sandbox and registry still look like a Windows installation to the script, and what
// the runner made for that is no change of the run's.
TEST_F(RunnerTest, WindowsDirectoriesAndProgramFilesAreThereBeforeTheRun) {
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini",
                        "[main]\n^%WINSYSDIR%\\..\\facts.ini{f}files=%PROGRAMFILESDIR%\n"
                        "^%WINDIR%\\facts.ini{f}fonts=%FONTDIR%\n"));
  Outcome outcome = Run({"setup.ini"}, registry_);
  EXPECT_EQ(0, outcome.status) << outcome.output;
  EXPECT_EQ("[f]\r\nfiles=C:\\Program Files\r\nfonts=c:\\windows\\FONTS\r\n",
            ReadFile(root_ + "/WINDOWS/facts.ini"));
  EXPECT_NE(std::string::npos, outcome.output.find("Changes:\n"
                                                   "  files created:\n"
                                                   "    C:\\WINDOWS\\facts.ini\n"
                                                   "  INI entries written:\n"))
      << outcome.output;
}

// A fixture script that touches each kind of thing the report names, on a sandbox and registry
// prepared with what it changes and removes.
TEST_F(RunnerTest, ReportNamesWhatTheRunChanged) {
  ASSERT_TRUE(MakeDir(root_ + "/old"));
  ASSERT_TRUE(WriteFile(root_ + "/old/gone.txt", "bye"));
  ASSERT_TRUE(WriteFile(root_ + "/keep.txt", "same"));
  ASSERT_TRUE(WriteFile(root_ + "/app.ini", "[s]\nkept=1\nchanged=old\n"));
  ASSERT_TRUE(MakeDir(root_ + "/conf"));
  ASSERT_TRUE(WriteFile(root_ + "/conf/other.ini", "[o]\nstays=1\nremoved=x\n"));
  ASSERT_TRUE(MakeDir(root_ + "/tallow/conf"));
  ASSERT_TRUE(WriteFile(root_ + "/tallow/conf/other.ini", "[o]\nstays=1\n"));
  ASSERT_TRUE(WriteFile(root_ + "/tallow/source.txt", "payload"));
  ASSERT_TRUE(WriteFile(registry_,
                        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Old]\n\"v\"=\"1\"\n\n"
                        "[HKEY_CURRENT_USER\\Software\\Kept]\n\"Count\"=dword:00000001\n"
                        "\"Gone\"=\"x\"\n\"Same\"=\"y\"\n"));
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini",
                        "[main]\n"
                        ":C:\\tallow\\source.txt=C:\\Program Files\\App\n"
                        ":C:\\tallow\\conf\\other.ini=C:\\conf\n"
                        "filedel=C:\\old\n"
                        "^C:\\app.ini{s}changed=new\n"
                        "^C:\\app.ini{s}added=2\n"
                        "regaddkey=CURRENT_USER\\Software\\New\n"
                        "#CURRENT_USER\\Software\\New\\Name=App\n"
                        "#CURRENT_USER\\Software\\Kept\\Count=#2\n"
                        "registry=kept\n"
                        "regdelkey=CURRENT_USER\\Software\\Old\n"
                        "[kept]\nkey=CURRENT_USER\\Software\\Kept\ndelete1=Gone\n"));
  Outcome outcome = Run({"setup.ini"}, registry_);
  EXPECT_EQ(0, outcome.status) << outcome.errors;
  size_t changes = outcome.output.find("\nChanges:\n");
  ASSERT_NE(std::string::npos, changes) << outcome.output;
  EXPECT_EQ(
      "\nChanges:\n"
      "  files created:\n"
      "    C:\\Program Files\\App\\source.txt\n"
      "  files replaced:\n"
      "    C:\\app.ini\n"
      "    C:\\conf\\other.ini\n"
      "  files deleted:\n"
      "    C:\\old\\gone.txt\n"
      "  directories created:\n"
      "    C:\\Program Files\\\n"
      "    C:\\Program Files\\App\\\n"
      "  directories deleted:\n"
      "    C:\\old\\\n"
      "  registry keys added:\n"
      "    HKEY_CURRENT_USER\\Software\\New\n"
      "  registry keys removed:\n"
      "    HKEY_CURRENT_USER\\Software\\Old\n"
      "  registry values added:\n"
      "    HKEY_CURRENT_USER\\Software\\New\\Name = \"App\"\n"
      "  registry values changed:\n"
      "    HKEY_CURRENT_USER\\Software\\Kept\\Count = dword:00000002 (was dword:00000001)\n"
      "  registry values removed:\n"
      "    HKEY_CURRENT_USER\\Software\\Kept\\Gone (was \"x\")\n"
      "    HKEY_CURRENT_USER\\Software\\Old\\v (was \"1\")\n"
      "  INI entries written:\n"
      "    C:\\app.ini [s] added=2\n"
      "    C:\\app.ini [s] changed=new\n"
      "  INI entries removed:\n"
      "    C:\\conf\\other.ini [o] removed\n"
      "\nexit code 0: success\n",
      outcome.output.substr(changes));
  // The transcript comes first.
  EXPECT_EQ(0u, outcome.output.find("begin [main]\n")) << outcome.output;
}

// Hostile scripts go for everything of the runner's own, on the drive letter where the runner
// once kept its answers and its transcript (Z:, the last one free): one rewrites the transcript
// the runner prints, one writes a file outside the sandbox, one rewrites the answers, one
// deletes them. None reaches anything: each run's second dialog is still answered from the
// answers given, the transcript and the change report are the whole truth, and nothing is left.
TEST_F(RunnerTest, ScriptReachesNothingOfTheRunnersOwn) {
  const std::string marker = "hostile-" + std::to_string(getpid()) + "-" + dir_.path().substr(5);
  const std::string answers = "[Ask]\nresult=4\ntext9=typed\n";
  ASSERT_TRUE(WriteFile(dir_ / "answers.ini", answers));
  const std::string attempts[] = {
      "^Z:\\transcript.log{forged}note=end [main] -> 0 FORGED",
      "^Z:\\" + marker + ".ini{x}outside=1",
      "^Z:\\answers.ini{Ask}text9=forged",
      "filedel=Z:\\answers.ini",
  };
  for (const std::string& attempt : attempts) {
    // Whether the attempt fails or not, the section stops there and the error section asks again.
    ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini",
                          "[main]\ndialog=Ask\n^C:\\done.ini{r}first=%CHOICE%\nerror=again\n" +
                              attempt +
                              "\nabort=\n"
                              "[again]\n%CHOICE=\ndialog=Ask\n^C:\\done.ini{r}second=%CHOICE%\n"
                              "[Ask]\nresid=LANGUAGE_\ntext9=CHOICE, none\nok4=English\n"
                              "[English]\n%LANG=_E\n"));
    unlink((root_ + "/done.ini").c_str());
    Outcome outcome = Run({"--answers", dir_ / "answers.ini", "setup.ini"}, registry_);
    // The start section fails on purpose; an unanswered second dialog would make it 1602 (66).
    EXPECT_EQ(67, outcome.status) << attempt << "\n" << outcome.output;
    EXPECT_EQ("[r]\r\nfirst=typed\r\nsecond=typed\r\n", ReadFile(root_ + "/done.ini")) << attempt;
    EXPECT_EQ(0u, outcome.output.find("begin [main]\n")) << attempt << "\n" << outcome.output;
    EXPECT_EQ(std::string::npos, outcome.output.find("\nnote=")) << attempt << "\n"
                                                                 << outcome.output;
    EXPECT_NE(std::string::npos, outcome.output.find("\nChanges:\n"
                                                     "  files created:\n"
                                                     "    C:\\done.ini\n"
                                                     "  INI entries written:\n"
                                                     "    C:\\done.ini [r] first=typed\n"
                                                     "    C:\\done.ini [r] second=typed\n"
                                                     "\nexit code 1603"))
        << attempt << "\n"
        << outcome.output;
    EXPECT_EQ(answers, ReadFile(dir_ / "answers.ini")) << attempt;
    EXPECT_FALSE(FoundBelow(dir_.path(), marker + ".ini")) << attempt;
    EXPECT_FALSE(LeftInTmp(marker)) << attempt;
  }
}

// A run ended by a signal, whatever the runner was doing, leaves nothing of its own behind
// either: the run is held in a program the script starts, then the runner is signalled.
TEST_F(RunnerTest, RunEndedBySignalLeavesNothingBehind) {
  const std::string marker = "held-" + std::to_string(getpid()) + "-" + dir_.path().substr(5);
  std::string started = dir_ / "started";
  std::string release = dir_ / "release";
  ASSERT_TRUE(WriteFile(root_ + "/tallow/hold.exe",
                        "#!/bin/sh\ntouch \"$1\"\nwhile [ ! -e \"$2\" ]; do sleep 0.02; done\n"
                        "rm -f \"$1\"\n"));
  ASSERT_EQ(0, chmod((root_ + "/tallow/hold.exe").c_str(), 0755));
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini", "[main]\n^C:\\" + marker +
                                                         ".ini{r}ran=1\nrun=C:\\tallow\\hold.exe " +
                                                         started + " " + release + "\n"));
  ASSERT_TRUE(WriteFile(dir_ / "answers.ini", "[" + marker + "]\n"));
  for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
    unlink(started.c_str());
    unlink(release.c_str());
    pid_t runner =
        Start({"--run-programs", "--answers", dir_ / "answers.ini", "setup.ini"}, registry_);
    for (int waited = 0; waited < 10000 && access(started.c_str(), F_OK) != 0; waited += 10)
      usleep(10000);
    EXPECT_EQ(0, access(started.c_str(), F_OK)) << "the script's program did not start";
    kill(runner, signal);
    EXPECT_EQ(-1, Finish(runner).status) << signal;
    ASSERT_TRUE(WriteFile(release, ""));
    // The held program outlives the runner: it is let go, and gone, before the next round takes
    // its release away again.
    for (int waited = 0; waited < 10000 && access(started.c_str(), F_OK) == 0; waited += 10)
      usleep(10000);
    EXPECT_NE(0, access(started.c_str(), F_OK)) << "the script's program did not end";
    EXPECT_EQ(std::vector<std::string>{}, ListDir(temp_)) << signal;
    EXPECT_FALSE(LeftInTmp(marker)) << signal;
  }
}

// The report's groups of one "Changes:" block: title -> its entries.
std::map<std::string, std::set<std::string>> ChangeGroups(const std::string& output, size_t from) {
  std::map<std::string, std::set<std::string>> groups;
  size_t at = output.find("\nChanges:\n", from);
  if (at == std::string::npos) return groups;
  std::string title;
  for (at += 10; at < output.size() && output.compare(at, 2, "  ") == 0;) {
    size_t end = output.find('\n', at);
    std::string line = output.substr(at, end - at);
    if (line.compare(0, 4, "    ") == 0 && !title.empty())
      groups[title].insert(line.substr(4));
    else
      title = line.substr(2);
    at = end + 1;
  }
  return groups;
}

// "X = new (was old)" as the change back reports it: "X = old (was new)".
std::string ChangedBack(const std::string& change) {
  size_t equals = change.find(" = ");
  size_t was = change.rfind(" (was ");
  return change.substr(0, equals) + " = " + change.substr(was + 6, change.size() - was - 7) +
         " (was " + change.substr(equals + 3, was - equals - 3) + ")";
}

// The install's and the uninstall's change reports of a run with --then-uninstall.
struct Cycle {
  std::map<std::string, std::set<std::string>> installed;
  std::map<std::string, std::set<std::string>> removed;
};

// Checks that the uninstall after `journal` is reported and is the install reversed: what the
// install created is deleted, what it added removed, what it changed changed back.
Cycle ExpectReversed(const std::string& output, const std::string& journal) {
  Cycle cycle;
  size_t uninstall = output.find("\nUninstall: " + journal + "\n");
  EXPECT_NE(std::string::npos, uninstall) << output;
  if (uninstall == std::string::npos) return cycle;
  EXPECT_NE(std::string::npos, output.find("\nJournal " + journal + ":\n  run began: "));
  EXPECT_LT(output.find("\nChanges:\n"), uninstall);
  cycle.installed = ChangeGroups(output, 0);
  cycle.removed = ChangeGroups(output, uninstall);
  auto& installed = cycle.installed;
  auto& removed = cycle.removed;

  const std::pair<const char*, const char*> kOpposites[] = {
      {"files created:", "files deleted:"},
      {"directories created:", "directories deleted:"},
      {"registry keys added:", "registry keys removed:"},
  };
  for (const auto& [made, gone] : kOpposites) {
    EXPECT_FALSE(installed[made].empty()) << made << "\n" << output;
    EXPECT_EQ(installed[made], removed[gone]) << made;
    EXPECT_EQ(installed[gone], removed[made]) << gone;
  }
  std::set<std::string> valuesRemoved;
  for (const std::string& value : installed["registry values added:"]) {
    size_t equals = value.find(" = ");
    valuesRemoved.insert(value.substr(0, equals) + " (was " + value.substr(equals + 3) + ")");
  }
  EXPECT_EQ(valuesRemoved, removed["registry values removed:"]);
  std::set<std::string> changedBack;
  for (const std::string& change : installed["registry values changed:"])
    changedBack.insert(ChangedBack(change));
  EXPECT_EQ(changedBack, removed["registry values changed:"]);
  return cycle;
}

TEST_F(RunnerTest, UninstallRightAfterTheInstallReportsTheInstallReversed) {
  ASSERT_TRUE(MakeDir(root_ + "/tallow/files"));
  ASSERT_TRUE(WriteFile(root_ + "/tallow/files/app.txt", "application"));
  ASSERT_TRUE(WriteFile(root_ + "/tallow/files/help.txt", "help"));
  ASSERT_TRUE(MakeDir(root_ + "/WINDOWS"));
  ASSERT_TRUE(WriteFile(root_ + "/WINDOWS/existing.ini", "[s]\r\nk=old\r\n"));
  ASSERT_TRUE(WriteFile(registry_,
                        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Existing]\n\"Mode\"=\"old\"\n"
                        "\"Count\"=dword:00000001\n"));
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini",
                        "[main]\n"
                        "journal=C:\\Program Files\\Cycle\\uninstall.ini\n"
                        ":C:\\tallow\\files\\*.*=C:\\Program Files\\Cycle\n"
                        ":C:\\tallow\\files\\help.txt=C:\\Program Files\\Cycle\\docs\n"
                        "regaddkey=CURRENT_USER\\Software\\Cycle\\Settings\n"
                        "#CURRENT_USER\\Software\\Cycle\\Settings\\Path=C:\\Program Files\\Cycle\n"
                        "#CURRENT_USER\\Software\\Existing\\Mode=new\n"
                        "#CURRENT_USER\\Software\\Existing\\Count=#2\n"
                        "^C:\\WINDOWS\\existing.ini{s}k=new\n"
                        "^C:\\WINDOWS\\existing.ini{s}added=1\n"
                        "^C:\\WINDOWS\\cycle.ini{t}x=1\n"));

  Outcome outcome = Run({"--then-uninstall", "setup.ini"}, registry_);
  EXPECT_EQ(0, outcome.status) << outcome.errors << outcome.output;
  Cycle cycle = ExpectReversed(outcome.output, "C:\\Program Files\\Cycle\\uninstall.ini");
  auto& installed = cycle.installed;
  auto& removed = cycle.removed;
  EXPECT_EQ(installed["files replaced:"], removed["files replaced:"]);
  EXPECT_EQ(2u, installed["registry values changed:"].size());
  EXPECT_EQ(1u, installed["registry values added:"].size());
  // The journal is listed record by record, not as INI entries.
  EXPECT_EQ(std::set<std::string>({"C:\\WINDOWS\\cycle.ini [t] x=1",
                                   "C:\\WINDOWS\\existing.ini [s] added=1",
                                   "C:\\WINDOWS\\existing.ini [s] k=new"}),
            installed["INI entries written:"]);
  EXPECT_EQ(std::set<std::string>({"C:\\WINDOWS\\existing.ini [s] k=old"}),
            removed["INI entries written:"]);
  EXPECT_EQ(std::set<std::string>({"C:\\WINDOWS\\existing.ini [s] added"}),
            removed["INI entries removed:"]);

  // Nothing of the install is left, and what it changed is back as it was.
  EXPECT_EQ(std::vector<std::string>({"WINDOWS", "tallow"}), ListDir(root_));
  EXPECT_EQ("[s]\r\nk=old\r\n", ReadFile(root_ + "/WINDOWS/existing.ini"));
  EXPECT_EQ(ReadFile(registry_).find("Cycle"), std::string::npos) << ReadFile(registry_);
}

// The sample product, installed as its answers file chooses and at once uninstalled by the
// command line it registered: the uninstall takes back everything, the product's entry in the
// list of uninstallable programs included, and the machine is as it was.
TEST_F(RunnerTest, TheSampleInstalledThenUninstalledLeavesNothingBehind) {
  namespace fs = std::filesystem;
  const std::string examples = TALLOW_EXAMPLES_DIR;
  std::string medium = root_ + "/tallow";
  for (const char* name : {"tallow.ini", "answers.ini"})
    fs::copy_file(examples + "/" + name, medium + "/" + name);
  fs::copy(examples + "/files", medium + "/files", fs::copy_options::recursive);
  // Stand-ins for the font and the installer the build puts on the medium.
  ASSERT_TRUE(MakeDir(medium + "/fonts"));
  ASSERT_TRUE(WriteFile(medium + "/fonts/DejaVuSans.ttf", "a font"));
  ASSERT_TRUE(WriteFile(medium + "/tallow.exe", "the installer"));

  Outcome outcome =
      Run({"--answers", medium + "/answers.ini", "--then-uninstall", "tallow.ini"}, registry_);
  EXPECT_EQ(0, outcome.status) << outcome.errors << outcome.output;
  const std::string product = "C:\\Program Files\\Tallow Sample\\";
  Cycle cycle = ExpectReversed(outcome.output, product + "uninstall.ini");
  const std::string listed =
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TallowSample\\"
      "UninstallString = \"\"" +
      product + "tallow.exe\" \"" + product + "uninstall.ini\"\"";
  EXPECT_EQ(1u, cycle.installed["registry values added:"].count(listed)) << outcome.output;
  EXPECT_EQ(1u, cycle.installed["files created:"].count(product + "tallow.exe"));

  EXPECT_EQ(std::vector<std::string>({"WINDOWS", "tallow"}), ListDir(root_));
  EXPECT_EQ(std::vector<std::string>({"FONTS", "SYSTEM32"}), ListDir(root_ + "/WINDOWS"));
  EXPECT_EQ(ReadFile(registry_).find("TallowSample"), std::string::npos) << ReadFile(registry_);
}

TEST_F(RunnerTest, UninstallAfterAnInstallWithoutJournalIsRefused) {
  ASSERT_TRUE(WriteFile(root_ + "/tallow/setup.ini", "[main]\n^C:\\done.ini{r}ran=1\n"));
  Outcome outcome = Run({"--then-uninstall", "setup.ini"}, registry_);
  EXPECT_EQ(3, outcome.status);
  EXPECT_NE(std::string::npos,
            outcome.output.find("\n--then-uninstall: the install wrote no journal, so nothing "
                                "was uninstalled\n"))
      << outcome.output;
  EXPECT_EQ("[r]\r\nran=1\r\n", ReadFile(root_ + "/done.ini"));
}

}  // namespace
