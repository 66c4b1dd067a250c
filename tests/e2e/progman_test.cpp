// "@" run by tallow.exe against Wine's own program-group manager: a group becomes a folder in
// the Start Menu's Programs folder.
#include <shlobj.h>

#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

using ProgmanTest = InstallerTest;

TEST_F(ProgmanTest, CreateGroupMakesAStartMenuFolder) {
  char programs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE));
  std::string group = std::string(programs) + "\\TallowE2E Group";
  RemoveDirectoryA(group.c_str());
  EXPECT_EQ(RunGuarded("%NAME=TallowE2E Group\n@CreateGroup1=%NAME%\n@NoSuchCommand2=x"),
            "went on");
  DWORD attributes = GetFileAttributesA(group.c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
  // Wine's manager opens the new group's folder in a window of its own; left open, that
  // process would outlive the test and hold the test runner's pipes.
  for (int i = 0; i < 100; ++i) {
    HWND folder = FindWindowA(nullptr, "TallowE2E Group");
    if (folder) {
      PostMessageA(folder, WM_CLOSE, 0, 0);
    } else if (i >= 20) {
      break;  // none appeared within a second, or it has gone
    }
    Sleep(50);
  }
  RemoveDirectoryA(group.c_str());
}

// The command name ends at the first digit of the key: @AddItem12x sends AddItem, which the
// manager answers with a shortcut in the group made just before; @1 sends an empty name, which
// it refuses in silence.
TEST_F(ProgmanTest, CommandNameEndsAtTheFirstDigit) {
  char programs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE));
  const std::string group = std::string(programs) + "\\TallowE2E Items";
  const std::string item = group + "\\Tool Item.lnk";
  DeleteFileA(item.c_str());
  RemoveDirectoryA(group.c_str());
  WriteFileBytes(scratch_.File("tool.exe"), "MZ");
  EXPECT_EQ(RunGuarded("@CreateGroup1=TallowE2E Items\n@AddItem12x=$DIR\\tool.exe,Tool Item\n"
                       "@1=TallowE2E Items"),
            "went on");
  EXPECT_TRUE(FileExists(item));
  // Only an argument list that fails to expand stops the section; nothing is sent then.
  EXPECT_EQ(RunGuarded("@AddItem=$DIR\\tool.exe,%NOPE%"), "stopped");
  for (int i = 0; i < 100; ++i) {
    HWND folder = FindWindowA(nullptr, "TallowE2E Items");
    if (folder) {
      PostMessageA(folder, WM_CLOSE, 0, 0);
    } else if (i >= 20) {
      break;
    }
    Sleep(50);
  }
  DeleteFileA(item.c_str());
  RemoveDirectoryA(group.c_str());
}

}  // namespace
}  // namespace e2e
