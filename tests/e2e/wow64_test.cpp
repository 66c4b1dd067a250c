// What the installer's bitness changes for a script under a 64-bit Windows. A 32-bit installer
// runs under WOW64 and sees 32-bit views: HKLM\Software is HKLM\Software\Wow6432Node, the
// system directory is SysWOW64, the program files folder "Program Files (x86)". The same tests
// run against both builds, each expecting the views of the installer under test; this 64-bit
// driver looks at the outcome without redirection.
#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

constexpr const char* kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
// The test's key under HKLM, in either view.
constexpr const char* kMachineKey = "Software\\TallowE2EWow64";

REGSAM OtherView() {
  return InstallerIs32Bit() ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

std::string ValueText(HKEY root, const std::string& subkey, const char* name, REGSAM view) {
  DWORD type = 0;
  std::string data;
  return RegReadValue(root, subkey, name, &type, &data, view) ? data : kMissing;
}

class Wow64Test : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_32KEY);
    RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY);
  }
  void TearDown() override {
    RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_32KEY);
    RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY);
    InstallerTest::TearDown();
  }
};

// The folder built-ins come from the installer's view of CurrentVersion: a 32-bit installer
// installs into "Program Files (x86)", never into the 64-bit programs' folder.
TEST_F(Wow64Test, ProgramFilesBuiltinsAreTheInstallersFolders) {
  struct Case {
    const char* builtin;
    const char* value;
  };
  const Case cases[] = {{"PROGRAMFILESDIR", "ProgramFilesDir"},
                        {"COMMONFILESDIR", "CommonFilesDir"}};
  std::string script = "[main]\n";
  for (const Case& c : cases) {
    script += std::string("^$RESULTS{b}") + c.builtin + "=%" + c.builtin + "%\n";
  }
  ASSERT_TRUE(RunScript(script));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.builtin);
    const std::string own =
        ValueText(HKEY_LOCAL_MACHINE, kCurrentVersion, c.value, InstallerView());
    const std::string other = ValueText(HKEY_LOCAL_MACHINE, kCurrentVersion, c.value, OtherView());
    ASSERT_NE(own, kMissing);
    EXPECT_EQ(Result("b", c.builtin), own);
    EXPECT_NE(Result("b", c.builtin), other);
    EXPECT_EQ(own.find("(x86)") != std::string::npos, InstallerIs32Bit()) << own;
  }
}

// Keys under HKLM\Software that a script reads, writes and creates are those of its own view;
// HKCU\Software is one key for both.
TEST_F(Wow64Test, MachineSoftwareKeysAreTheInstallersView) {
  RegWriteString(HKEY_LOCAL_MACHINE, kMachineKey, "seen", "32-bit view", KEY_WOW64_32KEY);
  RegWriteString(HKEY_LOCAL_MACHINE, kMachineKey, "seen", "64-bit view", KEY_WOW64_64KEY);
  ASSERT_EQ(RunGuarded("#$KEY\\seen=<LOCAL_MACHINE\\Software\\TallowE2EWow64\\seen>\n"
                       "#LOCAL_MACHINE\\Software\\TallowE2EWow64\\written=1\n"
                       "regaddkey=LOCAL_MACHINE\\Software\\TallowE2EWow64\\Added"),
            "went on");
  const char* ownView = InstallerIs32Bit() ? "32-bit view" : "64-bit view";
  EXPECT_EQ(ValueText(HKEY_CURRENT_USER, KeyPath(), "seen", KEY_WOW64_32KEY), ownView);
  EXPECT_EQ(ValueText(HKEY_CURRENT_USER, KeyPath(), "seen", KEY_WOW64_64KEY), ownView);
  const std::string added = std::string(kMachineKey) + "\\Added";
  EXPECT_EQ(ValueText(HKEY_LOCAL_MACHINE, kMachineKey, "written", InstallerView()), "1");
  EXPECT_EQ(ValueText(HKEY_LOCAL_MACHINE, kMachineKey, "written", OtherView()), kMissing);
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, added, InstallerView()));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, added, OtherView()));
  // Where a 64-bit program, uninstall tools among them, finds what a 32-bit installer wrote.
  EXPECT_EQ(RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\TallowE2EWow64\\Added",
                         KEY_WOW64_64KEY),
            InstallerIs32Bit());
}

// A file a script writes under %WINSYSDIR% lands in the installer's system directory: SysWOW64
// for a 32-bit installer, although %WINSYSDIR% names System32 in both.
TEST_F(Wow64Test, FilesUnderTheSystemDirectoryAreTheInstallersView) {
  char path[MAX_PATH];
  const std::string system32(path, GetSystemDirectoryA(path, MAX_PATH));
  const std::string syswow64(path, GetSystemWow64DirectoryA(path, MAX_PATH));
  ASSERT_FALSE(syswow64.empty());
  const std::string name = "\\te2e-wow64-" + std::to_string(GetCurrentProcessId()) + ".ini";
  const std::string own = (InstallerIs32Bit() ? syswow64 : system32) + name;
  const std::string other = (InstallerIs32Bit() ? system32 : syswow64) + name;

  const std::string script =
      "[main]\n^$RESULTS{r}winsysdir=%WINSYSDIR%\n^%WINSYSDIR%" + name + "{s}k=written\n";
  ASSERT_TRUE(RunScript(script));
  const std::string ownText = ReadProfile(own, "s", "k");
  const bool otherExists = FileExists(other);
  DeleteFileA(own.c_str());
  DeleteFileA(other.c_str());
  EXPECT_EQ(Result("r", "winsysdir"), ToLowerAscii(system32));
  EXPECT_EQ(ownText, "written");
  EXPECT_FALSE(otherExists);
}

}  // namespace
}  // namespace e2e
