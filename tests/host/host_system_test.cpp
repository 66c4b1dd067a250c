// The host platform's drive mapping, system facts, file look-ups and small services.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/environment.h"
#include "platform/facts.h"
#include "platform/files.h"
#include "platform/host/host_platform.h"
#include "platform/messages.h"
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
  }

  TempDir dir_;
};

TEST_F(HostSystemTest, WindowsPathsMapThroughDrives) {
  host::MapDrive('C', dir_.path() + "/");
  host::MapDrive('d', "/");
  for (const char* sub : {"a", "dir", "sub", "tmp"}) ASSERT_TRUE(MakeDir(dir_ / sub));
  struct Case {
    const char* windowsPath;
    std::string hostPath;  // empty: the path names nothing
  } cases[] = {
      {"C:\\a\\b.txt", dir_ / "a/b.txt"},
      {"c:\\a\\b.txt", dir_ / "a/b.txt"},
      {"C:/a//b.txt", dir_ / "a/b.txt"},
      {"C:\\a\\.\\..\\a\\b.txt", dir_ / "a/b.txt"},
      {"C:\\", dir_.path()},
      {"C:", dir_.path()},
      {"C:\\dir\\", dir_ / "dir"},
      {"D:\\tmp\\x", "/tmp/x"},
      {"E:\\x\\y", ""},
      {"e:", ""},
      // Without a drive: on the current drive, C:, below the current directory, C:\.
      {"sub\\file.ini", dir_ / "sub/file.ini"},
      {"\\tmp\\x", dir_ / "tmp/x"},
      {"/tmp/x", dir_ / "tmp/x"},
      // A directory on the way must exist.
      {"C:\\missing\\x", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.hostPath, host::ToHostPath(c.windowsPath)) << c.windowsPath;
  }
  EXPECT_EQ("", host::ToHostPath(nullptr));
}

TEST_F(HostSystemTest, CurrentDirectoryIsOnADriveAndRelativePathsStartThere) {
  host::MapDrive('C', dir_.path());
  host::MapDrive('D', dir_ / "d");
  for (const char* sub : {"work", "work/sub", "d", "d/dir"}) ASSERT_TRUE(MakeDir(dir_ / sub));
  ASSERT_TRUE(WriteFile(dir_ / "file.txt", ""));
  EXPECT_EQ(dir_ / "x", host::ToHostPath("x"));

  ASSERT_TRUE(host::SetCurrentDirectory("C:\\work"));
  struct Case {
    const char* windowsPath;
    std::string hostPath;
  } cases[] = {
      {"x", dir_ / "work/x"},
      {".\\sub\\x", dir_ / "work/sub/x"},
      {"..\\x", dir_ / "x"},
      {"..\\..\\..\\x", dir_ / "x"},
      {"C:x", dir_ / "work/x"},
      {"c:sub\\x", dir_ / "work/sub/x"},
      {"\\x", dir_ / "x"},
      // Another drive's current directory is its root.
      {"D:x", dir_ / "d/x"},
      {"D:dir\\..\\..\\x", dir_ / "d/x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.hostPath, host::ToHostPath(c.windowsPath)) << c.windowsPath;
  }

  // Relative to the current directory, which stays on failure.
  EXPECT_TRUE(host::SetCurrentDirectory("sub"));
  EXPECT_EQ(dir_ / "work/sub/x", host::ToHostPath("x"));
  EXPECT_TRUE(host::SetCurrentDirectory("D:\\dir"));
  EXPECT_EQ(dir_ / "d/dir/x", host::ToHostPath("x"));
  EXPECT_EQ(dir_ / "work/sub/x", host::ToHostPath("C:\\work\\sub\\x"));
  for (const char* refused : {"C:\\missing", "C:\\file.txt", "Q:\\", "", "\\\\server\\share"}) {
    EXPECT_FALSE(host::SetCurrentDirectory(refused)) << refused;
  }
  EXPECT_EQ(dir_ / "d/dir/x", host::ToHostPath("x"));
  host::ResetPlatform();
  host::MapDrive('C', dir_.path());
  EXPECT_EQ(dir_ / "x", host::ToHostPath("x"));
}

TEST_F(HostSystemTest, HostPathsInsideADriveHaveAWindowsPath) {
  ASSERT_TRUE(MakeDir(dir_ / "root"));
  ASSERT_TRUE(MakeDir(dir_ / "root/sub"));
  ASSERT_TRUE(WriteFile(dir_ / "root/sub/file.ini", ""));
  ASSERT_TRUE(WriteFile(dir_ / "outside.ini", ""));
  ASSERT_EQ(0, symlink((dir_ / "root/sub").c_str(), (dir_ / "link").c_str()));
  host::MapDrive('C', dir_ / "root");
  EXPECT_EQ("C:\\sub\\file.ini", host::FromHostPath(dir_ / "root/sub/file.ini"));
  EXPECT_EQ("C:\\sub\\file.ini", host::FromHostPath(dir_ / "link/file.ini"));
  EXPECT_EQ("C:\\", host::FromHostPath(dir_ / "root"));
  EXPECT_EQ("", host::FromHostPath(dir_ / "outside.ini"));
  EXPECT_EQ("", host::FromHostPath(dir_ / "root/missing.ini"));
  EXPECT_EQ("", host::FromHostPath(dir_ / "rootless"));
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
      {"C:\\PROGRAM FILES\\", dir_ / "Program Files"},
      {"C:\\program files\\Missing\\Deeper", ""},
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
  ASSERT_TRUE(host::SetCurrentDirectory("C:\\work"));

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
      {"..\\work\\.\\sub\\nested.ini", "C:\\work\\sub\\nested.ini"},
      {"\\tallow\\inmodule.ini", "C:\\tallow\\inmodule.ini"},
      {"C:\\WINDOWS\\inwindows.ini", "C:\\WINDOWS\\inwindows.ini"},
      {"C:\\tallow\\inwindows.ini", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    char path[sys::kOpenFilePath];
    EXPECT_EQ(c.found != nullptr, files::OpenFileExist(c.name, path, sizeof path)) << c.name;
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
              files::OpenFileExist(windowsPath.c_str(), path, sizeof path))
        << length;
  }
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
    EXPECT_EQ(c.found, files::FindFirstWithAttributes(c.path, c.mask)) << c.path << " " << c.mask;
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
  files::AppendToFile(log.c_str(), "one\n", 4);
  files::AppendToFile(log.c_str(), "two\nignored", 4);
  EXPECT_EQ("one\ntwo\n", ReadFile(log));
  files::AppendToFile((dir_ / "missing/log.txt").c_str(), "x", 1);  // fails quietly
}

TEST_F(HostSystemTest, ResetUnmapsDrives) {
  host::MapDrive('C', dir_.path());
  EXPECT_EQ(dir_ / "x", host::ToHostPath("C:\\x"));
  host::ResetPlatform();
  EXPECT_EQ("", host::ToHostPath("C:\\x"));
}

}  // namespace
