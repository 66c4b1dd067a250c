// The nine read-only built-in variables, compared with what the Windows API reports.
#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

const char* const kBuiltinNames[] = {"PROGDIR",        "PROGDRIVE", "WINDIR",
                                     "FONTDIR",        "WINSYSDIR", "PROGRAMFILESDIR",
                                     "COMMONFILESDIR", "WINVER",    "DOSVER"};

std::string WindowsDirectory() {
  char path[MAX_PATH];
  UINT length = GetWindowsDirectoryA(path, MAX_PATH);
  return std::string(path, length);
}

std::string SystemDirectory() {
  char path[MAX_PATH];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  return std::string(path, length);
}

// The CurrentVersion value as stored; empty when it cannot be read.
std::string CurrentVersionValue(const char* name) {
  DWORD type = 0;
  std::string data;
  if (!RegReadValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", name, &type,
                    &data)) {
    return kMissing;
  }
  return data;
}

class BuiltinVariablesTest : public InstallerTest {
 protected:
  // Copies tallow.exe to `exe` and runs it on a script that records every built-in.
  void RunCopyRecordingBuiltins(const std::string& exe) {
    ASSERT_TRUE(CopyFileA(BuiltProgram("tallow.exe").c_str(), exe.c_str(), FALSE));
    std::string script = "[main]\n";
    for (const char* name : kBuiltinNames) {
      script += std::string("^$RESULTS{builtins}") + name + "=%" + name + "%\n";
    }
    ASSERT_TRUE(RanToCompletion(RunProgram(exe, {WriteScript(script)}, scratch_.path())));
  }
};

TEST_F(BuiltinVariablesTest, DescribeTheExecutableAndTheWindowsInstallation) {
  // Capitals in the executable's directory show that PROGDIR and PROGDRIVE are lower-cased.
  ScratchDir exeDir("TE2E-Bin");
  ASSERT_NO_FATAL_FAILURE(RunCopyRecordingBuiltins(exeDir.File("tallow.exe")));

  const std::string progdir = ToLowerAscii(exeDir.path());
  EXPECT_EQ(Result("builtins", "PROGDIR"), progdir);
  EXPECT_EQ(Result("builtins", "PROGDRIVE"), progdir.substr(0, 2));
  const std::string windir = ToLowerAscii(WindowsDirectory());
  EXPECT_EQ(Result("builtins", "WINDIR"), windir);
  EXPECT_EQ(Result("builtins", "WINSYSDIR"), ToLowerAscii(SystemDirectory()));
  // WINDIR\FONTS when it exists, else the text %WINSYSDIR%, which expands to the system dir.
  const std::string fontdir =
      FileExists(windir + "\\FONTS") ? windir + "\\FONTS" : ToLowerAscii(SystemDirectory());
  EXPECT_EQ(Result("builtins", "FONTDIR"), fontdir);
  EXPECT_EQ(Result("builtins", "PROGRAMFILESDIR"), CurrentVersionValue("ProgramFilesDir"));
  EXPECT_EQ(Result("builtins", "COMMONFILESDIR"), CurrentVersionValue("CommonFilesDir"));

  const DWORD version = GetVersion();
  EXPECT_EQ(Result("builtins", "WINVER"),
            std::to_string(version & 0xFF) + "." + std::to_string((version >> 8) & 0xFF));
  EXPECT_EQ(Result("builtins", "DOSVER"),
            std::to_string((version >> 24) & 0xFF) + "." + std::to_string((version >> 16) & 0xFF));
}

// An executable in a root directory gives the drive alone, without a trailing backslash.
TEST_F(BuiltinVariablesTest, ExecutableInARootDirectory) {
  const std::string exe = "C:\\te2e-" + std::to_string(GetCurrentProcessId()) + ".exe";
  RunCopyRecordingBuiltins(exe);
  DeleteFileA(exe.c_str());
  EXPECT_EQ(Result("builtins", "PROGDIR"), "c:");
  EXPECT_EQ(Result("builtins", "PROGDRIVE"), "c:");
}

// Every built-in refuses assignment: the "%" entry fails, the section stops there, and the
// variable keeps its value. Names differ by case from the built-ins are ordinary variables.
TEST_F(BuiltinVariablesTest, AreReadOnly) {
  for (const char* name : kBuiltinNames) {
    SCOPED_TRACE(name);
    DeleteFileA(results_.c_str());
    const std::string n = name;
    ASSERT_TRUE(
        RunScript("[main]\n"
                  "error=failed\n"
                  "^$RESULTS{r}before=%" +
                  n +
                  "%\n"
                  "%" +
                  n +
                  "=changed\n"
                  "^$RESULTS{r}after=1\n"
                  "[failed]\n"
                  "^$RESULTS{r}value=%" +
                  n + "%\n"));
    EXPECT_EQ(Result("r", "after"), kMissing);
    EXPECT_NE(Result("r", "value"), "changed");
    EXPECT_EQ(Result("r", "value"), Result("r", "before"));
  }
  ASSERT_TRUE(RunScript("[main]\n%windir=mine\n^$RESULTS{r}lower=%windir%|%WINDIR%\n"));
  EXPECT_EQ(Result("r", "lower"), "mine|" + ToLowerAscii(WindowsDirectory()));
}

}  // namespace
}  // namespace e2e
