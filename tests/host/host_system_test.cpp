// The host platform's drive mapping, system facts, file look-ups and small services.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/host/host_platform.h"
#include "platform/messages.h"
#include "platform/environment.h"
#include "platform/facts.h"
#include "platform/files.h"
#include "platform/multimedia.h"
#include "platform/special_folders.h"
#include "tests/host/host_test_files.h"

namespace {

using host_test::MakeDir;
using host_test::ReadFile;
using host_test::TempDir;
using host_test::WriteFile;

class HostSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetPlatform();
    ASSERT_FALSE(dir_.path().empty());
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    savedCwd_ = cwd;
  }
  void TearDown() override { EXPECT_EQ(0, chdir(savedCwd_.c_str())); }

  TempDir dir_;
  std::string savedCwd_;
};

TEST_F(HostSystemTest, WindowsPathsMapThroughDrives) {
  host::MapDrive('C', dir_.path() + "/");
  host::MapDrive('d', "/");
  struct Case {
    const char* windowsPath;
    std::string hostPath;
  } cases[] = {
      {"C:\\a\\b.txt", dir_ / "a/b.txt"},
      {"c:\\a\\b.txt", dir_ / "a/b.txt"},
      {"C:/a//b.txt", dir_ / "a/b.txt"},
      {"C:\\", dir_.path() + "/"},
      {"C:", dir_.path()},
      {"C:\\dir\\", dir_ / "dir/"},
      {"D:\\tmp\\x", "/tmp/x"},
      {"E:\\x\\y", "/nonexistent-drive-E/x/y"},
      {"e:", "/nonexistent-drive-E"},
      {"sub\\file.ini", "sub/file.ini"},
      {"\\tmp\\x", "/tmp/x"},
      {"/tmp/x", "/tmp/x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.hostPath, host::ToHostPath(c.windowsPath)) << c.windowsPath;
  }
  EXPECT_EQ("", host::ToHostPath(nullptr));
}

TEST_F(HostSystemTest, PathComponentsFindEntriesWithoutRegardToCase) {
  host::MapDrive('C', dir_.path());
  ASSERT_TRUE(MakeDir(dir_ / "Program Files"));
  ASSERT_TRUE(MakeDir(dir_ / "Program Files/App"));
  ASSERT_TRUE(WriteFile(dir_ / "Program Files/App/Read Me.TXT", "x"));
  struct Case {
    const char* windowsPath;
    std::string hostPath;
  } cases[] = {
      {"c:\\PROGRAM FILES\\app\\read me.txt", dir_ / "Program Files/App/Read Me.TXT"},
      {"C:\\program files\\APP\\New.txt", dir_ / "Program Files/App/New.txt"},
      {"C:\\program files\\Missing\\Deeper", dir_ / "Program Files/Missing/Deeper"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.hostPath, host::ToHostPath(c.windowsPath)) << c.windowsPath;
  }
}

TEST_F(HostSystemTest, DefaultFactsAfterReset) {
  char buffer[sys::kMaxPath];
  ASSERT_TRUE(sys::GetModulePath(buffer, sizeof buffer));
  EXPECT_STREQ("C:\\tallow\\tallow.exe", buffer);
  sys::GetWindowsDir(buffer, sizeof buffer);
  EXPECT_STREQ("C:\\WINDOWS", buffer);
  sys::GetSystemDir(buffer, sizeof buffer);
  EXPECT_STREQ("C:\\WINDOWS\\SYSTEM32", buffer);
  EXPECT_EQ(4u, sys::GetVersionWord() & 0xff);
  EXPECT_EQ(0u, (sys::GetVersionWord() >> 8) & 0xff);
  EXPECT_EQ(sys::kPlatformNt, sys::GetPlatformId());
  EXPECT_FALSE(host::ShutdownPrivilegeRequested());
  EXPECT_EQ(0, host::PumpCount());
  EXPECT_EQ("", host::LastMciCommand());
  EXPECT_EQ(0, sys::LoadStringResource(1, buffer, sizeof buffer));
}

TEST_F(HostSystemTest, SettersChangeTheFactsAndResetRestoresThem) {
  host::SetModulePath("D:\\Setup\\INSTALL.EXE");
  host::SetWindowsDirectory("D:\\WINNT");
  host::SetSystemDirectory("D:\\WINNT\\system32");
  host::SetVersion(0xc0000a04u, 1);
  sys::EnableShutdownPrivilege();
  PumpMessages();
  PumpMessages();

  char buffer[sys::kMaxPath];
  ASSERT_TRUE(sys::GetModulePath(buffer, sizeof buffer));
  EXPECT_STREQ("D:\\Setup\\INSTALL.EXE", buffer);
  EXPECT_FALSE(sys::GetModulePath(buffer, 8)) << "a cut path is not the module's path";
  sys::GetWindowsDir(buffer, 5);
  EXPECT_STREQ("D:\\W", buffer);
  sys::GetSystemDir(buffer, sizeof buffer);
  EXPECT_STREQ("D:\\WINNT\\system32", buffer);
  EXPECT_EQ(0xc0000a04u, sys::GetVersionWord());
  EXPECT_EQ(1u, sys::GetPlatformId());
  EXPECT_TRUE(host::ShutdownPrivilegeRequested());
  EXPECT_EQ(2, host::PumpCount());

  host::SetModulePath("");
  EXPECT_FALSE(sys::GetModulePath(buffer, sizeof buffer));

  host::ResetPlatform();
  EXPECT_TRUE(sys::GetModulePath(buffer, sizeof buffer));
  EXPECT_EQ(0, host::PumpCount());
  EXPECT_FALSE(host::ShutdownPrivilegeRequested());
}

TEST_F(HostSystemTest, SpecialFoldersLieBelowTheWindowsDirectory) {
  struct Case {
    int csidl;
    const char* path;  // null: no file-system path
  } cases[] = {
      {2, "C:\\WINDOWS\\Start Menu\\Programs"},
      {5, "C:\\WINDOWS\\Personal"},
      {6, "C:\\WINDOWS\\Favorites"},
      {7, "C:\\WINDOWS\\Start Menu\\Programs\\StartUp"},
      {8, "C:\\WINDOWS\\Recent"},
      {9, "C:\\WINDOWS\\SendTo"},
      {10, nullptr},
      {11, "C:\\WINDOWS\\Start Menu"},
      {16, "C:\\WINDOWS\\Desktop"},
      {19, "C:\\WINDOWS\\NetHood"},
      {21, "C:\\WINDOWS\\ShellNew"},
      {0x26, nullptr},
      {-1, nullptr},
  };
  for (const Case& c : cases) {
    char path[sys::kMaxPath] = "untouched";
    EXPECT_EQ(c.path ? 0 : 1, sys::GetSpecialFolder(c.csidl, path)) << c.csidl;
    if (c.path) {
      EXPECT_STREQ(c.path, path) << c.csidl;
    }
  }

  char path[sys::kMaxPath];
  host::SetWindowsDirectory("D:\\WIN");
  ASSERT_EQ(0, sys::GetSpecialFolder(16, path));
  EXPECT_STREQ("D:\\WIN\\Desktop", path);
  host::SetSpecialFolder(16, "E:\\Users\\Desk");
  ASSERT_EQ(0, sys::GetSpecialFolder(16, path));
  EXPECT_STREQ("E:\\Users\\Desk", path);
  host::SetSpecialFolder(2, nullptr);
  EXPECT_EQ(1, sys::GetSpecialFolder(2, path));
  host::SetSpecialFolder(10, "C:\\RECYCLED");
  EXPECT_EQ(0, sys::GetSpecialFolder(10, path));
  host::SetSpecialFolder(9, std::string(sys::kMaxPath, 'x').c_str());
  EXPECT_EQ(1, sys::GetSpecialFolder(9, path)) << "a path that does not fit is no path";
}

TEST_F(HostSystemTest, StringResourcesAreCutToTheBuffer) {
  host::SetStringResource(1, "custom.ini");
  host::SetStringResource(2, "");
  char buffer[64] = "junk";
  EXPECT_EQ(10, sys::LoadStringResource(1, buffer, sizeof buffer));
  EXPECT_STREQ("custom.ini", buffer);
  EXPECT_EQ(4, sys::LoadStringResource(1, buffer, 5));
  EXPECT_STREQ("cust", buffer);
  EXPECT_EQ(0, sys::LoadStringResource(2, buffer, sizeof buffer));
  EXPECT_EQ(0, sys::LoadStringResource(3, buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
  host::SetStringResource(1, nullptr);
  EXPECT_EQ(0, sys::LoadStringResource(1, buffer, sizeof buffer));
}

TEST_F(HostSystemTest, OpenFileSearchesModuleCurrentSystemAndWindowsDirectories) {
  host::MapDrive('C', dir_.path());
  for (const char* sub : {"tallow", "WINDOWS", "WINDOWS/SYSTEM32", "work", "work/sub"}) {
    ASSERT_TRUE(MakeDir(dir_ / sub));
  }
  ASSERT_TRUE(WriteFile(dir_ / "tallow/inmodule.ini", ""));
  ASSERT_TRUE(WriteFile(dir_ / "tallow/everywhere.ini", ""));
  ASSERT_TRUE(WriteFile(dir_ / "work/everywhere.ini", ""));
  ASSERT_TRUE(WriteFile(dir_ / "work/incurrent.ini", ""));
  ASSERT_TRUE(WriteFile(dir_ / "work/sub/nested.ini", ""));
  ASSERT_TRUE(WriteFile(dir_ / "WINDOWS/SYSTEM32/insystem.ini", ""));
  ASSERT_TRUE(WriteFile(dir_ / "WINDOWS/insystem.ini", ""));
  ASSERT_TRUE(WriteFile(dir_ / "WINDOWS/inwindows.ini", ""));
  ASSERT_TRUE(MakeDir(dir_ / "WINDOWS/folder.ini"));
  ASSERT_EQ(0, chdir((dir_ / "work").c_str()));

  struct Case {
    const char* name;
    const char* found;  // null: not found
  } cases[] = {
      {"inmodule.ini", "C:\\tallow\\inmodule.ini"},
      {"everywhere.ini", "C:\\tallow\\everywhere.ini"},
      {"incurrent.ini", "C:\\work\\incurrent.ini"},
      {"INSYSTEM.INI", "C:\\WINDOWS\\SYSTEM32\\INSYSTEM.INI"},
      {"inwindows.ini", "C:\\WINDOWS\\inwindows.ini"},
      {"folder.ini", nullptr},
      {"nowhere.ini", nullptr},
      {"sub\\nested.ini", "C:\\work\\sub\\nested.ini"},
      {"C:\\WINDOWS\\inwindows.ini", "C:\\WINDOWS\\inwindows.ini"},
      {"C:\\tallow\\inwindows.ini", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    char path[sys::kOpenFilePath];
    EXPECT_EQ(c.found != nullptr, sys::OpenFileExist(c.name, path, sizeof path)) << c.name;
    if (c.found) {
      EXPECT_STREQ(c.found, path) << c.name;
    }
  }
}

TEST_F(HostSystemTest, OpenFileFailsWhenTheFullPathReachesOpenFileLimit) {
  host::MapDrive('C', dir_.path());
  // "C:\" plus the name: 127 characters fit, 128 do not.
  for (size_t length : {sys::kOpenFilePath - 1, sys::kOpenFilePath}) {
    std::string name(length - 3 - 4, 'n');
    name += ".ini";
    ASSERT_TRUE(WriteFile(dir_ / name, ""));
    std::string windowsPath = "C:\\" + name;
    char path[sys::kMaxPath];
    EXPECT_EQ(length < sys::kOpenFilePath,
              sys::OpenFileExist(windowsPath.c_str(), path, sizeof path))
        << length;
  }
}

TEST_F(HostSystemTest, CurrentDirectoryOutsideDrivesIsReportedAsHostPath) {
  ASSERT_TRUE(WriteFile(dir_ / "here.ini", ""));
  ASSERT_EQ(0, chdir(dir_.path().c_str()));
  char path[sys::kOpenFilePath];
  ASSERT_TRUE(sys::OpenFileExist("here.ini", path, sizeof path));
  std::string expected = dir_.path() + "/here.ini";
  for (char& c : expected) c = c == '/' ? '\\' : c;
  EXPECT_EQ(expected, path);
  EXPECT_EQ(dir_ / "here.ini", host::ToHostPath(path)) << "the report maps back to the file";
}

TEST_F(HostSystemTest, FindFirstAdmitsDirectoriesOnlyWithTheirAttribute) {
  host::MapDrive('C', dir_.path());
  ASSERT_TRUE(MakeDir(dir_ / "WINDOWS"));
  ASSERT_TRUE(MakeDir(dir_ / "WINDOWS/FONTS"));
  ASSERT_TRUE(WriteFile(dir_ / "WINDOWS/readme", ""));
  ASSERT_TRUE(WriteFile(dir_ / "WINDOWS/setup.TXT", ""));
  struct Case {
    const char* path;
    unsigned mask;
    bool found;
  } cases[] = {
      {"C:\\WINDOWS\\setup.txt", 0, true}, {"C:\\WINDOWS\\setup.txt", 32, true},
      {"C:\\windows\\fonts", 0, false},    {"C:\\windows\\fonts", 23, true},
      {"C:\\WINDOWS\\FONTS", 16, true},    {"C:\\WINDOWS\\missing", 23, false},
      {"C:\\WINDOWS\\*.txt", 32, true},    {"C:\\WINDOWS\\*.ini", 32, false},
      {"C:\\WINDOWS\\SETUP.???", 0, true}, {"C:\\WINDOWS\\read*", 0, true},
      {"C:\\WINDOWS\\F*", 0, false},       {"C:\\WINDOWS\\F*", 16, true},
      {"C:\\WINDOWS\\*.*", 0, true},       {"C:\\WINDOWS\\readme.*", 0, true},
      {"C:\\NOWHERE\\*.*", 23, false},     {"Q:\\*.*", 23, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.found, sys::FindFirstWithAttributes(c.path, c.mask)) << c.path << " " << c.mask;
  }
}

TEST_F(HostSystemTest, MciAnswersWithTheSetReplyCutToSize) {
  char reply[8] = "junk";
  sys::MciSendString("status cdaudio mode", reply, sizeof reply);
  EXPECT_EQ("status cdaudio mode", host::LastMciCommand());
  EXPECT_STREQ("", reply);
  host::SetMciReply("playing track");
  sys::MciSendString("play cdaudio", reply, sizeof reply);
  EXPECT_EQ("play cdaudio", host::LastMciCommand());
  EXPECT_STREQ("playing", reply);
}

TEST_F(HostSystemTest, EnvironmentValueMustFit) {
  ASSERT_EQ(0, setenv("TALLOW_HOST_TEST_VAR", "value", 1));
  char buffer[16];
  EXPECT_TRUE(sys::GetEnvironment("TALLOW_HOST_TEST_VAR", buffer, sizeof buffer));
  EXPECT_STREQ("value", buffer);
  EXPECT_TRUE(sys::GetEnvironment("TALLOW_HOST_TEST_VAR", buffer, 6));
  EXPECT_FALSE(sys::GetEnvironment("TALLOW_HOST_TEST_VAR", buffer, 5));
  unsetenv("TALLOW_HOST_TEST_VAR");
  EXPECT_FALSE(sys::GetEnvironment("TALLOW_HOST_TEST_VAR", buffer, sizeof buffer));
}

TEST_F(HostSystemTest, AppendToFileCreatesAndAppends) {
  std::string log = dir_ / "log.txt";
  sys::AppendToFile(log.c_str(), "one\n", 4);
  sys::AppendToFile(log.c_str(), "two\nignored", 4);
  EXPECT_EQ("one\ntwo\n", ReadFile(log));
  sys::AppendToFile((dir_ / "missing/log.txt").c_str(), "x", 1);  // fails quietly
}

TEST_F(HostSystemTest, ResetUnmapsDrives) {
  host::MapDrive('C', dir_.path());
  host::ResetPlatform();
  EXPECT_EQ("/nonexistent-drive-C/x", host::ToHostPath("C:\\x"));
}

}  // namespace
