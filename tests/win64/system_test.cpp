// Process, module and system facts, the environment and the multimedia interface under Wine.
#include <ctype.h>
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "platform/environment.h"
#include "platform/facts.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/multimedia.h"
#include "platform/special_folders.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsDirectory(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(SystemFacts, ModulePathIsTheTestProgramAndRefusesATooSmallBuffer) {
  char path[sys::kMaxPath];
  ASSERT_TRUE(sys::GetModulePath(path, sizeof(path)));
  std::string lower = Lower(path);
  EXPECT_EQ(lower.substr(1, 2), ":\\") << path;
  EXPECT_NE(lower.find("win_platform_tests.exe"), std::string::npos) << path;

  char small[8] = "junk";
  EXPECT_FALSE(sys::GetModulePath(small, sizeof(small)));
  EXPECT_STREQ(small, "");
}

TEST(SystemFacts, WindowsAndSystemDirectoriesExistAndAreCutToTheBuffer) {
  char windows[sys::kMaxPath], system[sys::kMaxPath];
  sys::GetWindowsDir(windows, sizeof(windows));
  sys::GetSystemDir(system, sizeof(system));
  EXPECT_TRUE(IsDirectory(windows)) << windows;
  EXPECT_TRUE(IsDirectory(system)) << system;
  EXPECT_EQ(Lower(system).rfind(Lower(windows) + "\\", 0), 0u) << system;
  const char* root = getenv("SystemRoot");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Lower(windows), Lower(root));

  char cut[4];
  sys::GetWindowsDir(cut, sizeof(cut));
  EXPECT_EQ(std::string(cut), std::string(windows, 3));
}

TEST(SystemFacts, VersionWordAndPlatformDescribeAnNtSystem) {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExA(&info));
  uint32_t word = sys::GetVersionWord();
  EXPECT_EQ(word & 0xFF, info.dwMajorVersion);
  EXPECT_EQ((word >> 8) & 0xFF, info.dwMinorVersion);
  EXPECT_GE(word & 0xFF, 5u);
  EXPECT_EQ(word & 0x80000000u, 0u);  // the high bit is set only on Windows 9x
  EXPECT_EQ((word >> 16) & 0x7FFF, info.dwBuildNumber & 0x7FFF);
  EXPECT_EQ(sys::GetPlatformId(), sys::kPlatformNt);
}

bool ShutdownPrivilegeEnabled() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  LUID luid;
  LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &luid);
  PRIVILEGE_SET set = {};
  set.PrivilegeCount = 1;
  set.Privilege[0].Luid = luid;
  BOOL held = FALSE;
  PrivilegeCheck(token, &set, &held);
  CloseHandle(token);
  return held != FALSE;
}

TEST(SystemFacts, ShutdownPrivilegeIsEnabled) {
  HANDLE token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
  TOKEN_PRIVILEGES off = {};
  off.PrivilegeCount = 1;
  LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &off.Privileges[0].Luid);
  AdjustTokenPrivileges(token, FALSE, &off, sizeof(off), nullptr, nullptr);
  CloseHandle(token);
  ASSERT_FALSE(ShutdownPrivilegeEnabled());

  sys::EnableShutdownPrivilege();
  EXPECT_TRUE(ShutdownPrivilegeEnabled());
}

TEST(SystemFacts, StringResourcesOfTheExecutable) {
  char text[32] = "junk";
  EXPECT_EQ(sys::LoadStringResource(1, text, sizeof(text)), 13);
  EXPECT_STREQ(text, "resource text");
  EXPECT_EQ(sys::LoadStringResource(1, text, 5), 4);
  EXPECT_STREQ(text, "reso");
  EXPECT_EQ(sys::LoadStringResource(2, text, sizeof(text)), 0);
}

TEST(SystemFacts, EnvironmentVariables) {
  char value[16] = "junk";
  SetEnvironmentVariableA("TALLOW_TEST_VARIABLE", "value");
  EXPECT_TRUE(sys::GetEnvironment("TALLOW_TEST_VARIABLE", value, sizeof(value)));
  EXPECT_STREQ(value, "value");
  EXPECT_FALSE(sys::GetEnvironment("TALLOW_TEST_VARIABLE", value, 5));
  EXPECT_STREQ(value, "");
  EXPECT_TRUE(sys::GetEnvironment("TALLOW_TEST_VARIABLE", value, 6));
  SetEnvironmentVariableA("TALLOW_TEST_VARIABLE", "");
  strcpy(value, "junk");
  EXPECT_TRUE(sys::GetEnvironment("TALLOW_TEST_VARIABLE", value, sizeof(value)));
  EXPECT_STREQ(value, "");
  SetEnvironmentVariableA("TALLOW_TEST_VARIABLE", nullptr);
  strcpy(value, "junk");
  EXPECT_FALSE(sys::GetEnvironment("TALLOW_TEST_VARIABLE", value, sizeof(value)));
  EXPECT_STREQ(value, "");
}

TEST(SpecialFolders, FileSystemFoldersHaveADirectoryAndTheRecycleBinHasNone) {
  struct Case {
    const char* name;
    int csidl;
  } folders[] = {
      {"PROGRAMS", 2}, {"PERSONAL", 5},   {"FAVORITES", 6},  {"STARTUP", 7},
      {"RECENT", 8},   {"SENDTO", 9},     {"STARTMENU", 11}, {"DESKTOPDIRECTORY", 16},
      {"NETHOOD", 19}, {"TEMPLATES", 21},
  };
  for (const Case& folder : folders) {
    char path[sys::kMaxPath] = "junk";
    EXPECT_EQ(sys::GetSpecialFolder(folder.csidl, path), 0) << folder.name;
    EXPECT_NE(path[0], '\0') << folder.name;
    EXPECT_NE(path[strlen(path) - 1], '\\') << folder.name << " " << path;
  }
  char programs[sys::kMaxPath];
  ASSERT_EQ(sys::GetSpecialFolder(2, programs), 0);
  EXPECT_TRUE(IsDirectory(programs)) << programs;

  char bin[sys::kMaxPath] = "junk";
  EXPECT_EQ(sys::GetSpecialFolder(10, bin), 1);
  EXPECT_STREQ(bin, "");
  EXPECT_EQ(sys::GetSpecialFolder(0x7F, bin), 1);
}

TEST(Multimedia, ReplyIsEmptiedAndAnsweredWithinItsSize) {
  char reply[64] = "junk";
  sys::MciSendString("tallow is not a command", reply, sizeof(reply));
  EXPECT_STREQ(reply, "");

  char small[4] = "abc";
  sys::MciSendString("sysinfo all quantity", small, sizeof(small));
  EXPECT_LT(strnlen(small, sizeof(small)), sizeof(small));
}

}  // namespace

// An unattended run turns the system's boxes off (a drive without a medium, a share that does not
// answer) by adding its two bits to the error mode, which keeps the bits set before; allowing
// the boxes again puts back the mode that was. (Wine hands the mode on to no child process, so
// this is where it shows.)
TEST(ErrorUi, ErrorModeGainsItsBitsAndGetsTheEarlierOneBack) {
  UINT original = SetErrorMode(SEM_NOGPFAULTERRORBOX);
  shell::AllowErrorUi(false);
  UINT during = SetErrorMode(0);
  SetErrorMode(during);
  EXPECT_EQ(during, static_cast<UINT>(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS |
                                      SEM_NOOPENFILEERRORBOX));
  // Said twice, the earlier mode is still the one from before.
  shell::AllowErrorUi(false);
  shell::AllowErrorUi(true);
  UINT after = SetErrorMode(original);
  EXPECT_EQ(after, static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
}
