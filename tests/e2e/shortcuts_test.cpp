// "&" and "link" run by tallow.exe: the shortcuts Wine's shell saves for them, read back through
// IShellLinkA with every property, the directories made on the way, and how each ends.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/installer_run.h"
#include "tests/win64/shell_link_probe.h"

namespace e2e {
namespace {

using LinkProperties = host::ShellLinkProperties;

// Loads the shortcut at `path` through IShellLinkA and its IPersistFile.
::testing::AssertionResult LoadShortcut(const std::string& path, LinkProperties* properties) {
  if (shell_probe::LoadThroughShell(path, properties)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the shell cannot load " << path;
}

class ShortcutTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    InstallerTest::TearDown();
  }
};

TEST_F(ShortcutTest, ShortFormMakesTheDirectoryChainThenTheShortcut) {
  ASSERT_TRUE(
      RunScript("[main]\n%APP=$DIR\\Program Files\\Tallow\n"
                "&%APP%\\tallow.exe=$DIR\\Menu\\Tallow Group\\Tallow.lnk\n"
                "&%APP%\\readme.txt=$DIR\\Menu\\Read me\n"
                "^$RESULTS{r}after=1\n"));
  ASSERT_EQ(Result("r", "after"), "1") << "the section went on";
  LinkProperties link;
  ASSERT_TRUE(LoadShortcut(scratch_.File("Menu\\Tallow Group\\Tallow.lnk"), &link));
  EXPECT_EQ(link.target, scratch_.File("Program Files\\Tallow\\tallow.exe"));
  EXPECT_EQ(link.arguments, "");
  EXPECT_EQ(link.workingDirectory, "");
  EXPECT_EQ(link.description, "");
  EXPECT_EQ(link.iconPath, "");
  // A shortcut path without an extension is saved under exactly that name.
  EXPECT_EQ(ListDirectory(scratch_.File("Menu")),
            (std::vector<std::string>{"Read me", "Tallow Group"}));
  ASSERT_TRUE(LoadShortcut(scratch_.File("Menu\\Read me"), &link));
  EXPECT_EQ(link.target, scratch_.File("Program Files\\Tallow\\readme.txt"));
  // The target is not created.
  EXPECT_FALSE(FileExists(scratch_.File("Program Files")));
}

TEST_F(ShortcutTest, LinkSectionSetsEveryProperty) {
  ASSERT_TRUE(
      RunScript("[main]\n%APP=$DIR\\Tallow\n%ICONS=$DIR\\a,b\\icons.dll\n%GROUP=Tallow Group\n"
                "^$DIR\\words.ini{w}mode=/quiet\n"
                "link=full\nlink2=comma\n"
                "^$RESULTS{r}after=1\n"
                "[full]\n"
                "source=%APP%\\tallow.exe\n"
                "dest=$DIR\\Menu\\%GROUP%\\Tallow.lnk\n"
                "icon=%APP%\\tallow.exe,3\n"
                "workdir=%APP%\\data\n"
                "args=-x \"two words\" <^$DIR\\words.ini{w}mode>\n"
                "desc=Starts Tallow for %GROUP%\n"
                "[comma]\n"
                "source=%APP%\\tallow.exe\n"
                "dest=$DIR\\Menu\\Comma.lnk\n"
                "icon=%ICONS%\n"));
  ASSERT_EQ(Result("r", "after"), "1") << "the section went on";
  LinkProperties link;
  ASSERT_TRUE(LoadShortcut(scratch_.File("Menu\\Tallow Group\\Tallow.lnk"), &link));
  EXPECT_EQ(link.target, scratch_.File("Tallow\\tallow.exe"));
  EXPECT_EQ(link.arguments, "-x \"two words\" /quiet");
  EXPECT_EQ(link.workingDirectory, scratch_.File("Tallow\\data"));
  EXPECT_EQ(link.description, "Starts Tallow for Tallow Group");
  EXPECT_EQ(link.iconPath, scratch_.File("Tallow\\tallow.exe"));
  EXPECT_EQ(link.iconIndex, 3);
  // A comma that comes out of the expansion belongs to the icon's path.
  ASSERT_TRUE(LoadShortcut(scratch_.File("Menu\\Comma.lnk"), &link));
  EXPECT_EQ(link.iconPath, scratch_.File("a,b\\icons.dll"));
  EXPECT_EQ(link.iconIndex, 0);
}

TEST_F(ShortcutTest, FailedOptionalEntryStopsTheSectionButTheShortcutIsSaved) {
  EXPECT_EQ(RunGuarded("link=s\n",
                       "[s]\nsource=$DIR\\t.exe\ndest=$DIR\\Menu\\s.lnk\nargs=%NOPE%\n"
                       "desc=kept\n"),
            "stopped");
  LinkProperties link;
  ASSERT_TRUE(LoadShortcut(scratch_.File("Menu\\s.lnk"), &link));
  EXPECT_EQ(link.target, scratch_.File("t.exe"));
  EXPECT_EQ(link.arguments, "");
  EXPECT_EQ(link.description, "kept");
}

TEST_F(ShortcutTest, WhatStopsTheSectionAndWhatIsLeft) {
  struct Case {
    const char* name;
    const char* entries;
    const char* sections;
    const char* outcome;
  };
  const Case cases[] = {
      {"& target fails to expand", "&%NOPE%=$DIR\\Menu\\s.lnk\n", "", "stopped"},
      {"& shortcut fails to expand", "&$DIR\\t.exe=$DIR\\Menu\\%NOPE%\n", "", "stopped"},
      {"link without dest", "link=s\n", "[s]\nsource=$DIR\\t.exe\n", "stopped"},
      {"link without source", "link=s\n", "[s]\ndest=$DIR\\Menu\\s.lnk\n", "stopped"},
      {"link to a missing section", "link=none\n", "", "stopped"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunGuarded(c.entries, c.sections), c.outcome) << c.name;
    EXPECT_FALSE(FileExists(scratch_.File("Menu"))) << c.name << ": nothing is made";
  }
}

}  // namespace
}  // namespace e2e
