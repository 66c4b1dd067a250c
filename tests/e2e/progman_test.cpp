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
  RemoveDirectoryA(group.c_str());
}

}  // namespace
}  // namespace e2e
