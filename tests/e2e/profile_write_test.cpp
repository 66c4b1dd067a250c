// The "^" command run by tallow.exe: one entry into a profile file, into WIN.INI when the file
// part is empty, read back with the Windows profile functions.
#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

// A section of the test's own, so that TearDown can delete it whole and leave the other entries of
// WIN.INI alone.
constexpr const char* kWinIniSection = "TallowE2EProfile";

class ProfileWriteTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    // The process id keeps test processes running side by side from sharing one file in the
    // Windows directory.
    inWindows_ = "tallowe2e-" + std::to_string(GetCurrentProcessId()) + ".ini";
    inWindowsPath_ = std::string(windows) + "\\" + inWindows_;
  }
  void TearDown() override {
    // A null key name deletes the entire section.
    WriteProfileStringA(kWinIniSection, nullptr, nullptr);
    DeleteFileA(inWindowsPath_.c_str());
    InstallerTest::TearDown();
  }

  std::string inWindows_;
  std::string inWindowsPath_;
};

TEST_F(ProfileWriteTest, EntriesLandInTheNamedFileOrInWinIni) {
  // %S% expands to Options and %LEVEL% to 2, so the first entry for example.ini must land as
  // Level=2 under [Options]. The last entry names a file without a directory, which the profile
  // functions place in the Windows directory.
  ASSERT_EQ(RunGuarded("%S=Options\n%LEVEL=2\n"
                       "^{" +
                       std::string(kWinIniSection) +
                       "}load=example.exe\n"
                       "^$DIR\\example.ini{%S%}Level=%LEVEL%\n"
                       "^$DIR\\example.ini{Options}Empty=\n"
                       "^$DIR\\example.ini{Options}Literal=<not a ref>\n"
                       "^" +
                       inWindows_ + "{S}k=in the windows directory\n"),
            "went on");
  char text[64];
  // kMissing is the default returned for an absent entry.
  GetProfileStringA(kWinIniSection, "load", kMissing, text, sizeof text);
  EXPECT_STREQ(text, "example.exe");
  const std::string file = scratch_.File("example.ini");
  EXPECT_EQ(ReadProfile(file, "Options", "Level"), "2");
  EXPECT_EQ(ReadProfile(file, "Options", "Empty"), "") << "an empty value is written, not deleted";
  EXPECT_EQ(ReadProfile(file, "Options", "Literal"), "<not a ref>");
  EXPECT_EQ(ReadProfile(inWindowsPath_, "S", "k"), "in the windows directory");
}

TEST_F(ProfileWriteTest, MalformedKeysStopAndWriteNothing) {
  // In turn: no closing brace, the braces reversed, no section at all, and a key name that fails
  // to expand.
  for (const char* entry : {"^$DIR\\bad.ini{Options=1", "^$DIR\\bad.ini}Options{k=1",
                            "^$DIR\\bad.ini=1", "^$DIR\\bad.ini{Options}%NOPE%=1"}) {
    EXPECT_EQ(RunGuarded(entry), "stopped") << entry;
    EXPECT_FALSE(FileExists(scratch_.File("bad.ini"))) << entry;
  }
}

}  // namespace
}  // namespace e2e
