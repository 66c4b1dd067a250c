// "&" and "link" on the host platform: the shortcut files our writer leaves, read back with our
// reader; the icon entry's split; the directories made first; and the statuses, including the
// component-model answers that make the two commands differ.
#include "actions/shortcuts.h"

#include <limits.h>
#include <sys/stat.h>

#include <string>

#include "platform/file_system.h"
#include "platform/shell_link.h"
#include "script_fixture.h"
#include "shell_link_test_support.h"

namespace {

using host::ShellLinkProperties;

class ShortcutTest : public ScriptTest {
 protected:
  bool Exists(const std::string& relative) {
    struct stat info;
    return lstat((root_ + "/" + relative).c_str(), &info) == 0;
  }

  // Reads the shortcut file below C: with our reader; false when it is missing or no shortcut.
  bool ReadLink(const std::string& relative, ShellLinkProperties* link) {
    std::string bytes = FileText(relative);
    return bytes != "<missing>" && shell_link_test::Read(bytes, link) == host::kShellLinkOk;
  }

  // Runs [main] of a script made of `entries` and the sections after them, and checks that the
  // command released everything it took.
  int RunEntries(const std::string& entries, const std::string& sections = "") {
    WriteScript("[main]\n" + entries + "\n" + sections);
    int initializations = host::ComponentModelInitializations();
    int status = Run("main");
    EXPECT_EQ(host::ComponentModelInitializations(), initializations) << entries;
    EXPECT_EQ(host::LiveShellLinks(), 0) << entries;
    return status;
  }

  ShellLinkProperties TargetOnly(const std::string& target) {
    ShellLinkProperties link;
    link.target = target;
    return link;
  }
};

TEST(IconLocation, SplitsAtTheLastCommaAndReadsTheIndexAsAtol) {
  struct Case {
    const char* text;
    const char* path;
    int index;
  };
  const Case cases[] = {
      {"C:\\App\\app.ico,3", "C:\\App\\app.ico", 3},
      {"C:\\a,b\\c,d.dll,-2", "C:\\a,b\\c,d.dll", -2},
      {"C:\\App\\app.ico", "C:\\App\\app.ico", 0},
      {"C:\\App\\app.ico,", "C:\\App\\app.ico", 0},
      {",4", "", 4},
      {"x.dll, \t+7th", "x.dll", 7},
      {"x.dll,seven", "x.dll", 0},
      {"x.dll,- 7", "x.dll", 0},
      {"x.dll,99999999999", "x.dll", INT_MAX},
      {"x.dll,-99999999999", "x.dll", INT_MIN},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    IconLocation icon = SplitIconLocation(c.text);
    EXPECT_EQ(std::string(icon.path, icon.pathLength), c.path) << c.text;
    EXPECT_EQ(icon.index, c.index) << c.text;
  }
}

TEST_F(ShortcutTest, ShortFormMakesTheDirectoriesThenAShortcutToTheTarget) {
  SetVar("APP", "C:\\Program Files\\Tallow");
  EXPECT_EQ(RunEntries("&%APP%\\tallow.exe=C:\\Menu\\Tallow Group\\Tallow.lnk"), 0);
  ShellLinkProperties link;
  ASSERT_TRUE(ReadLink("Menu/Tallow Group/Tallow.lnk", &link));
  shell_link_test::ExpectSameLink(link, TargetOnly("C:\\Program Files\\Tallow\\tallow.exe"), "&");
  // The target need not exist, and is not created.
  EXPECT_FALSE(Exists("Program Files"));
}

TEST_F(ShortcutTest, ShortcutPathIsUsedAsWrittenAndAnOldShortcutIsReplacedWhole) {
  WriteFile("Menu/Old.lnk",
            "an older file, longer than the shortcut that replaces it" + std::string(4096, '.'));
  EXPECT_EQ(RunEntries("&C:\\one.exe=C:\\Menu\\NoExtension\n&C:\\two.exe=C:\\Menu\\Old.lnk"), 0);
  EXPECT_EQ(host_test::ListDir(root_ + "/Menu"),
            (std::vector<std::string>{"NoExtension", "Old.lnk"}));
  ShellLinkProperties link;
  ASSERT_TRUE(ReadLink("Menu/NoExtension", &link));
  EXPECT_EQ(link.target, "C:\\one.exe");
  ASSERT_TRUE(ReadLink("Menu/Old.lnk", &link));
  EXPECT_EQ(link.target, "C:\\two.exe");
}

// The shell keeps an absolute target: a relative one is made full against the current directory
// as GetFullPathName makes it. The texts are what Wine's shell saved for the same entries.
TEST_F(ShortcutTest, TargetIsSavedAsTheFullPathOfWhatWasWritten) {
  struct Case {
    const char* target;
    const char* saved;
  } cases[] = {
      {"a b", "C:\\s\\a b"},
      {"sub\\y.exe", "C:\\s\\sub\\y.exe"},
      {"..\\..\\up.exe", "C:\\up.exe"},
      {"\\z.exe", "C:\\z.exe"},
      {"C:q.exe", "C:\\s\\q.exe"},
      {".", "C:\\s"},
      {"C:\\s\\..\\x.exe", "C:\\x.exe"},
      {"C:\\s\\x.exe.", "C:\\s\\x.exe"},
      {"c:/s/fwd.exe", "c:\\s\\fwd.exe"},
      {"C:\\s\\", "C:\\s\\"},
      {"D:\\nodrive\\x.exe", "D:\\nodrive\\x.exe"},
      {"\\\\server\\share\\x.exe", "\\\\server\\share\\x.exe"},  // no file path: as written
  };
  std::filesystem::create_directories(root_ + "/s");
  ASSERT_TRUE(host::SetCurrentDirectory("C:\\s"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(RunEntries(std::string("&") + c.target + "=C:\\M\\t.lnk\nlink=L",
                         "[L]\nsource=" + std::string(c.target) + "\ndest=C:\\M\\l.lnk\n"),
              0);
    ShellLinkProperties link;
    ASSERT_TRUE(ReadLink("M/t.lnk", &link));
    EXPECT_EQ(link.target, c.saved);
    ASSERT_TRUE(ReadLink("M/l.lnk", &link));
    EXPECT_EQ(link.target, c.saved);
  }
}

// Status of "&", and whether a shortcut and its directories were made.
TEST_F(ShortcutTest, ShortFormStatuses) {
  const std::string longName(260, 'n');
  struct Case {
    const char* name;
    std::string entry;
    void (*prepare)();
    int status;
    bool directories;
    bool shortcut;
  };
  auto none = [] {};
  const Case cases[] = {
      {"made", "&C:\\t.exe=C:\\M\\D\\s.lnk", none, 0, true, true},
      {"target fails to expand", "&%NOPE%=C:\\M\\D\\s.lnk", none, 1, false, false},
      {"shortcut fails to expand", "&C:\\t.exe=C:\\M\\D\\%NOPE%", none, 1, false, false},
      {"target does not fit", "&C:\\" + longName + "=C:\\M\\D\\s.lnk", none, 1, false, false},
      {"shortcut does not fit", "&C:\\t.exe=C:\\M\\D\\%LONG%", none, 1, false, false},
      {"component model refused", "&C:\\t.exe=C:\\M\\D\\s.lnk",
       [] { host::RefuseComponentModel(true); }, 1, true, false},
      {"component model already there", "&C:\\t.exe=C:\\M\\D\\s.lnk",
       [] { shell::InitializeComponentModel(); }, 1, true, false},
      {"no shell-link object", "&C:\\t.exe=C:\\M\\D\\s.lnk", [] { host::RefuseShellLinks(true); },
       0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_ + "/M");
    host::RefuseComponentModel(false);
    host::RefuseShellLinks(false);
    // Longer than a script value can be (the section runner reads 256 bytes), so it comes
    // from a variable.
    SetVar("LONG", longName.c_str());
    c.prepare();
    EXPECT_EQ(RunEntries(c.entry), c.status);
    EXPECT_EQ(Exists("M/D"), c.directories);
    EXPECT_EQ(Exists("M/D/s.lnk"), c.shortcut);
    while (host::ComponentModelInitializations() > 0) shell::UninitializeComponentModel();
  }
}

TEST_F(ShortcutTest, ShortFormFailsWhenTheDirectoriesCannotBeMadeAndIgnoresAFailedSave) {
  WriteFile("M", "a file where a directory should be");
  EXPECT_EQ(RunEntries("&C:\\t.exe=C:\\M\\D\\s.lnk"), 1);
  // The shortcut's name is taken by a directory: the save fails, the status does not show it.
  std::filesystem::create_directories(root_ + "/N/s.lnk");
  EXPECT_EQ(RunEntries("&C:\\t.exe=C:\\N\\s.lnk"), 0);
  // A read-only shortcut is not replaced.
  WriteFile("R/s.lnk", "read-only");
  ASSERT_TRUE(host::SetFileAttributes("C:\\R\\s.lnk", files::kReadOnly));
  EXPECT_EQ(RunEntries("&C:\\t.exe=C:\\R\\s.lnk"), 0);
  EXPECT_EQ(FileText("R/s.lnk"), "read-only");
}

TEST_F(ShortcutTest, LinkSectionSetsEveryPropertyFromItsExpandedEntries) {
  SetVar("APP", "C:\\Program Files\\Tallow");
  SetVar("GROUP", "Tallow Group");
  WriteFile("tallow/setup.ini", "[words]\nmode=/quiet\n");
  EXPECT_EQ(RunEntries("link=shortcut",
                       "[shortcut]\n"
                       "desc=Starts <^C:\\tallow\\setup.ini{words}mode> for %GROUP%\n"
                       "args=-x \"two words\" <^C:\\tallow\\setup.ini{words}mode>\n"
                       "workdir=%APP%\\data\n"
                       "icon=%APP%\\icons.dll,3\n"
                       "dest=C:\\Menu\\%GROUP%\\Tallow.lnk\n"
                       "source=%APP%\\tallow.exe\n"
                       "other=not read\n"),
            0);
  ShellLinkProperties link;
  ASSERT_TRUE(ReadLink("Menu/Tallow Group/Tallow.lnk", &link));
  ShellLinkProperties expected;
  expected.target = "C:\\Program Files\\Tallow\\tallow.exe";
  expected.arguments = "-x \"two words\" /quiet";
  expected.workingDirectory = "C:\\Program Files\\Tallow\\data";
  expected.description = "Starts /quiet for Tallow Group";
  expected.iconPath = "C:\\Program Files\\Tallow\\icons.dll";
  expected.iconIndex = 3;
  shell_link_test::ExpectSameLink(link, expected, "link");
}

TEST_F(ShortcutTest, IconIsSplitBeforeExpansion) {
  SetVar("ICON", "C:\\a,b\\app.ico");
  SetVar("INDEX", "5");
  struct Case {
    const char* icon;
    const char* path;
    int index;
  };
  const Case cases[] = {
      {"%ICON%", "C:\\a,b\\app.ico", 0},     {"%ICON%,2", "C:\\a,b\\app.ico", 2},
      {"C:\\x.ico,%INDEX%", "C:\\x.ico", 0}, {"C:\\x.ico,", "C:\\x.ico", 0},
      {"C:\\x,y.dll,-1", "C:\\x,y.dll", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunEntries("link=s", std::string("[s]\nsource=C:\\t.exe\ndest=C:\\s.lnk\nicon=") +
                                       c.icon + "\n"),
              0)
        << c.icon;
    ShellLinkProperties link;
    ASSERT_TRUE(ReadLink("s.lnk", &link)) << c.icon;
    EXPECT_EQ(link.iconPath, c.path) << c.icon;
    EXPECT_EQ(link.iconIndex, c.index) << c.icon;
  }
}

// Status of "link", whether the directories were made, and the shortcut saved (null: none).
TEST_F(ShortcutTest, LinkSectionStatuses) {
  const std::string entry261(261, 'a');
  const std::string entry260(260, 'a');
  const std::string long260 = "C:\\" + std::string(257, 'p');
  ShellLinkProperties withoutArgs = TargetOnly("C:\\t.exe");
  withoutArgs.description = "kept";
  ShellLinkProperties withArgs260 = TargetOnly("C:\\t.exe");
  withArgs260.arguments = entry260;
  ShellLinkProperties withoutIcon = TargetOnly("C:\\t.exe");
  withoutIcon.arguments = "kept";
  ShellLinkProperties onlyTarget = TargetOnly("C:\\t.exe");
  struct Case {
    const char* name;
    std::string section;
    void (*prepare)();
    int status;
    bool directories;
    const ShellLinkProperties* saved;
  };
  auto none = [] {};
  const std::string dest = "dest=C:\\M\\D\\s.lnk\n";
  const Case cases[] = {
      {"only source and dest", "source=C:\\t.exe\n" + dest, none, 0, true, &onlyTarget},
      {"empty entries are absent", "source=C:\\t.exe\nicon=\nargs=\n" + dest, none, 0, true,
       &onlyTarget},
      {"no source", dest, none, 1, false, nullptr},
      {"empty source", "source=\n" + dest, none, 1, false, nullptr},
      {"no dest", "source=C:\\t.exe\n", none, 1, false, nullptr},
      {"source fails to expand", "source=%NOPE%\n" + dest, none, 1, false, nullptr},
      {"dest fails to expand", "source=C:\\t.exe\ndest=C:\\M\\D\\%NOPE%\n", none, 1, false,
       nullptr},
      {"source longer than its entry", "source=" + entry261 + "\n" + dest, none, 1, false, nullptr},
      {"source does not fit a path", "source=%LONG%\n" + dest, none, 1, false, nullptr},
      {"dest does not fit a path", "source=C:\\t.exe\ndest=C:\\M\\D\\%LONG%\n", none, 1, false,
       nullptr},
      {"component model refused", "source=C:\\t.exe\n" + dest,
       [] { host::RefuseComponentModel(true); }, 0, true, nullptr},
      {"component model already there", "source=C:\\t.exe\n" + dest,
       [] { shell::InitializeComponentModel(); }, 0, true, nullptr},
      {"no shell-link object", "source=C:\\t.exe\n" + dest, [] { host::RefuseShellLinks(true); }, 0,
       true, nullptr},
      {"args fail to expand", "source=C:\\t.exe\nargs=%NOPE%\ndesc=kept\n" + dest, none, 1, true,
       &withoutArgs},
      {"args longer than their entry",
       "source=C:\\t.exe\nargs=" + entry261 + "\ndesc=kept\n" + dest, none, 1, true, &withoutArgs},
      {"args that fill their entry", "source=C:\\t.exe\nargs=" + entry260 + "\n" + dest, none, 0,
       true, &withArgs260},
      {"icon fails to expand", "source=C:\\t.exe\nicon=%NOPE%,1\nargs=kept\n" + dest, none, 1, true,
       &withoutIcon},
      {"icon does not fit a path", "source=C:\\t.exe\nicon=%LONG%,1\nargs=kept\n" + dest, none, 1,
       true, &withoutIcon},
      {"workdir fails to expand", "source=C:\\t.exe\nworkdir=%NOPE%\n" + dest, none, 1, true,
       &onlyTarget},
      {"workdir does not fit a path", "source=C:\\t.exe\nworkdir=%LONG%\n" + dest, none, 1, true,
       &onlyTarget},
      {"desc fails to expand", "source=C:\\t.exe\ndesc=<^bad>\n" + dest, none, 1, true,
       &onlyTarget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_ + "/M");
    host::RefuseComponentModel(false);
    host::RefuseShellLinks(false);
    SetVar("LONG", long260.c_str());
    c.prepare();
    EXPECT_EQ(RunEntries("link=s", "[s]\n" + c.section), c.status);
    EXPECT_EQ(Exists("M/D"), c.directories);
    ShellLinkProperties link;
    EXPECT_EQ(ReadLink("M/D/s.lnk", &link), c.saved != nullptr);
    if (c.saved) shell_link_test::ExpectSameLink(link, *c.saved, c.name);
    while (host::ComponentModelInitializations() > 0) shell::UninitializeComponentModel();
  }
}

TEST_F(ShortcutTest, FailedOptionalEntryStopsTheSectionAfterSaving) {
  WriteScript(
      "[main]\nlink=s\n^C:\\results.ini{r}after=1\n"
      "[s]\nsource=C:\\t.exe\ndest=C:\\s.lnk\nargs=%NOPE%\n");
  EXPECT_EQ(Run("main"), 1);
  EXPECT_EQ(ReadIni("C:\\results.ini", "r", "after"), "");
  EXPECT_TRUE(Exists("s.lnk"));
}

TEST_F(ShortcutTest, LinkMakesTheDirectoriesOfDestOnlyAndFailsWhenTheyCannotBeMade) {
  EXPECT_EQ(RunEntries("link=s", "[s]\nsource=C:\\t.exe\ndest=..\\A\\.\\B\\s.lnk\n"), 0);
  EXPECT_TRUE(Exists("A/B/s.lnk"));
  WriteFile("F", "a file where a directory should be");
  EXPECT_EQ(RunEntries("link=s", "[s]\nsource=C:\\t.exe\ndest=C:\\F\\D\\s.lnk\n"), 1);
  EXPECT_EQ(RunEntries("link=missing"), 1);
}

}  // namespace
