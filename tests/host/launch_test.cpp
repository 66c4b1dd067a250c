#include "actions/launch.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/launch.h"
#include "script_fixture.h"

namespace {

TEST(CommandLineSplit, SplitsAtTheFirstBlankOutsideQuotes) {
  const std::string longFile(300, 'x');
  const std::string longParameters(290, 'p');
  const std::string fits = "C:\\" + std::string(kWorkingDirectorySize - 10, 'd') + "\\a.exe";
  const std::string tooLong = fits + "e";
  struct Case {
    std::string commandLine;
    std::string file;
    std::string parameters;
    std::string directory;
  } cases[] = {
      {"SETUP.EXE", "SETUP.EXE", "", ""},
      {"SETUP.EXE /Q /R", "SETUP.EXE", "/Q /R", ""},
      {"\"C:\\Program Files\\App\\setup.exe\" /S", "\"C:\\Program Files\\App\\setup.exe\"", "/S",
       "\"C:\\Program Files\\App\\"},
      {"SETUP.EXE  /Q", "SETUP.EXE", " /Q", ""},
      {"C:\\APP\\TOOL.EXE", "C:\\APP\\TOOL.EXE", "", "C:\\APP\\"},
      {"C:/app/tool.exe -v", "C:/app/tool.exe", "-v", "C:/app/"},
      {"C:TOOL.EXE", "C:TOOL.EXE", "", "C:"},
      {"\\\\server\\share\\x.exe", "\\\\server\\share\\x.exe", "", "\\\\server\\share\\"},
      {"TOOL.EXE\t-Q", "TOOL.EXE\t-Q", "", ""},
      {"TOOL.EXE ", "TOOL.EXE", "", ""},
      {" TOOL.EXE", "", "TOOL.EXE", ""},
      {"\"C:\\a b\\x.exe", "\"C:\\a b\\x.exe", "", "\"C:\\a b\\"},
      {"a\"b c\"d e", "a\"b c\"d", "e", ""},
      {"", "", "", ""},
      // A 300-character command line: all file part, or a short file and long parameters.
      {longFile, longFile, "", ""},
      {"C:\\APP\\TOOL.EXE " + longParameters, "C:\\APP\\TOOL.EXE", longParameters, "C:\\APP\\"},
      // The file part must fit the working-directory buffer, or the directory stays empty.
      {fits + " /Q", fits, "/Q", fits.substr(0, fits.size() - 5)},
      {tooLong + " /Q", tooLong, "/Q", ""},
  };
  ASSERT_EQ(fits.size(), kWorkingDirectorySize - 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    CommandLineParts parts;
    SplitCommandLine(c.commandLine.c_str(), &parts);
    EXPECT_EQ(std::string(parts.file.c_str()), c.file);
    EXPECT_EQ(std::string(parts.parameters.c_str()), c.parameters);
    EXPECT_EQ(std::string(parts.directory), c.directory);
  }
}

// Programs are shell scripts on drive C: that record what they were given; the host runs them.
class LaunchTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    host::RunHostPrograms(true);
  }
  void TearDown() override {
    WaitForAllChildren();
    ScriptTest::TearDown();
  }

  // A program at C:\<relative> (slashes) running `body` under /bin/sh.
  void WriteProgram(const std::string& relative, const std::string& body) {
    WriteFile(relative, "#!/bin/sh\n" + body);
    chmod((root_ + "/" + relative).c_str(), 0755);
  }

  // A program that records its working directory and arguments into C:\<record>.
  void WriteRecorder(const std::string& relative, const std::string& record) {
    WriteProgram(relative, "pwd > '" + root_ + "/" + record +
                               "'\nfor a in \"$@\"; do echo \"[$a]\"; done >> '" + root_ + "/" +
                               record + "'\n");
  }

  std::string FileText(const std::string& relative) {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool Exists(const std::string& relative) {
    return std::filesystem::exists(root_ + "/" + relative);
  }

  // Everything started without waiting has ended once this returns.
  static void WaitForAllChildren() {
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
  }
};

TEST_F(LaunchTest, RunStartsTheProgramInItsDirectoryAndWaitsForIt) {
  WriteRecorder("APP/TOOL.EXE", "record.txt");
  WriteScript("[main]\nrun=C:\\APP\\TOOL.EXE /Q  two\n^C:\\out.ini{r}after=1\n");
  EXPECT_EQ(Run("main"), 0);
  // No wait of our own: the record exists because "run" waited for the program.
  EXPECT_EQ(FileText("record.txt"),
            std::filesystem::canonical(root_ + "/APP").string() + "\n[/Q]\n[two]\n");
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "after"), "1");
}

TEST_F(LaunchTest, StartDoesNotWait) {
  // The program cannot end before the test creates the release file.
  WriteProgram("APP/HOLD.EXE", "i=0\nwhile [ ! -e '" + root_ +
                                   "/release' ] && [ $i -lt 600 ]; do sleep 0.05; " +
                                   "i=$((i+1)); done\ntouch '" + root_ + "/ended'\n");
  WriteScript("[main]\nstart=C:\\APP\\HOLD.EXE\n^C:\\out.ini{r}after=1\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "after"), "1");
  EXPECT_FALSE(Exists("ended"));
  WriteFile("release", "");
  WaitForAllChildren();
  EXPECT_TRUE(Exists("ended"));
}

TEST_F(LaunchTest, CommandLinesAreExpandedFully) {
  WriteRecorder("My Apps/tool.exe", "quoted.txt");
  WriteRecorder("APP/TOOL.EXE", "expanded.txt");
  host::SetSpecialFolder(0x0002 /* CSIDL_PROGRAMS */, "C:\\APP");
  SetVar("ARG", "<CURRENT_USER\\Software\\Launch\\Arg>");
  WriteFile("fixture.reg",
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Launch]\n\"Arg\"=\"/fromreg\"\n");
  ASSERT_TRUE(host::LoadRegFile(root_ + "/fixture.reg"));
  WriteScript(
      "[main]\n"
      "run1=\"\"C:\\My Apps\\tool.exe\" a \"b c\"\"\n"
      "run2=(PROGRAMS)\\TOOL.EXE %ARG%\n");
  EXPECT_EQ(Run("main"), 0);
  // The quoted file part keeps its quotes, so its working directory begins with one and names
  // no directory: the program starts in the current directory, C:\.
  EXPECT_EQ(FileText("quoted.txt"), std::filesystem::canonical(root_).string() + "\n[a]\n[b c]\n");
  EXPECT_NE(FileText("expanded.txt").find("\n[/fromreg]\n"), std::string::npos);
}

TEST_F(LaunchTest, StatusIsOneOnlyWhenTheExpansionFails) {
  WriteProgram("APP/FAIL.EXE", "exit 3\n");
  WriteFile("APP/DOC.TXT", "not a program");
  struct Case {
    const char* entry;
    int status;
  } cases[] = {
      {"run=C:\\APP\\FAIL.EXE", 0},
      {"start=C:\\APP\\MISSING.EXE", 0},
      {"run=C:\\APP\\MISSING.EXE /Q", 0},
      {"run=C:\\APP\\DOC.TXT", 0},
      {"run=C:\\APP\\", 0},
      {"RUN1=C:\\APP\\FAIL.EXE", 0},
      {"run=%NOPE%\\x.exe", 1},
      {"start=<CURRENT_USER\\x", 1},
      {"run=", 1},
      {"start=(FONTS)\\x.exe", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    WriteScript(std::string("[main]\n") + c.entry + "\n");
    EXPECT_EQ(Run("main"), c.status);
  }
}

TEST_F(LaunchTest, ShellReportsRealExitCodesAndTheEndOfTheProcess) {
  WriteProgram("APP/EXIT.EXE", "exit \"$1\"\n");
  for (uint32_t expected : {0u, 7u, 255u}) {
    SCOPED_TRACE(expected);
    shell::ProcessHandle process = nullptr;
    std::string parameters = std::to_string(expected);
    ASSERT_TRUE(shell::Execute(nullptr, "C:\\APP\\EXIT.EXE", parameters.c_str(), "", &process));
    ASSERT_NE(process, nullptr);
    while (shell::WaitForProcessOrMessage(process, 1000) != shell::WaitResult::kProcessEnded) {
    }
    uint32_t code = 0;
    EXPECT_TRUE(shell::GetExitCode(process, &code));
    EXPECT_EQ(code, expected);
    shell::CloseProcess(process);
  }
  uint32_t code;
  EXPECT_FALSE(shell::GetExitCode(nullptr, &code));
  shell::ProcessHandle none = reinterpret_cast<shell::ProcessHandle>(1);
  EXPECT_FALSE(shell::Execute(nullptr, "C:\\APP\\NONE.EXE", "", "", &none));
  EXPECT_EQ(none, nullptr);
}

// By default the host records what a script starts and runs nothing: the shell reports each
// program as started and ended at once with exit code 0.
TEST_F(LaunchTest, ProgramsAreRecordedNotRunUnlessAsked) {
  host::RunHostPrograms(false);
  WriteRecorder("APP/TOOL.EXE", "record.txt");
  WriteScript(
      "[main]\nrun=C:\\APP\\TOOL.EXE /Q  two\nstart=\"C:\\APP\\TOOL.EXE\" x\n"
      "run2=C:\\APP\\MISSING.EXE\n^C:\\out.ini{r}after=1\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "after"), "1");
  EXPECT_FALSE(Exists("record.txt"));
  ASSERT_EQ(host::RecordedLaunches().size(), 2u);
  EXPECT_EQ(host::RecordedLaunches()[0].file, "C:\\APP\\TOOL.EXE");
  EXPECT_EQ(host::RecordedLaunches()[0].parameters, "/Q  two");
  EXPECT_EQ(host::RecordedLaunches()[0].directory, "C:\\APP\\");
  EXPECT_EQ(host::RecordedLaunches()[1].file, "\"C:\\APP\\TOOL.EXE\"");
  EXPECT_EQ(host::RecordedLaunches()[1].parameters, "x");

  shell::ProcessHandle process = nullptr;
  ASSERT_TRUE(shell::Execute(nullptr, "C:\\APP\\TOOL.EXE", "", "", &process));
  EXPECT_EQ(shell::WaitForProcessOrMessage(process, 0), shell::WaitResult::kProcessEnded);
  uint32_t code = 99;
  EXPECT_TRUE(shell::GetExitCode(process, &code));
  EXPECT_EQ(code, 0u);
  shell::CloseProcess(process);
  host::ResetPlatform();
  EXPECT_TRUE(host::RecordedLaunches().empty());
}

TEST_F(LaunchTest, WhileRunWaitsTheMessageQueueIsDrained) {
  WriteProgram("APP/SLOW.EXE", "sleep 0.3\n");
  WriteScript("[main]\nrun=C:\\APP\\SLOW.EXE\n");
  int before = host::PumpCount();
  EXPECT_EQ(Run("main"), 0);
  // One drain before the entry, at least one more while the program runs.
  EXPECT_GE(host::PumpCount() - before, 2);
}

}  // namespace
