// The reference forms a script text may hold, as tallow.exe expands them against the real
// registry, profile files and shell folders, and the forms that make a command fail.
#include <shlobj.h>

#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

using ExpansionTest = InstallerTest;

// A "^" value is expanded for variables only; the results show each variable form. Keys are
// unique within a section regardless of case, so the second assignments of a name and of its
// other-case twin sit in sections of their own.
TEST_F(ExpansionTest, Variables) {
  ASSERT_TRUE(
      RunScript("[main]\n"
                "%A=%B%\n"
                "%B=x\n"
                "%=empty-name\n"
                "%Dir=a\n"
                "sub1=other_case\n"
                "^$RESULTS{v}simple=[%B%]\n"
                "^$RESULTS{v}nested=%A%\\y\n"
                "^$RESULTS{v}empty_name=[%%]\n"
                "^$RESULTS{v}case=%Dir%-%DIR%\n"
                "^$RESULTS{v}stored=%A%\n"
                "sub2=change_b\n"
                "^$RESULTS{v}follows=%A%\n"
                "^$RESULTS{v}refs_untouched=<not a reference>\n"
                "[other_case]\n"
                "%DIR=b\n"
                "[change_b]\n"
                "%B=changed\n"));
  EXPECT_EQ(Result("v", "simple"), "[x]");
  EXPECT_EQ(Result("v", "nested"), "x\\y");
  EXPECT_EQ(Result("v", "empty_name"), "[empty-name]");
  EXPECT_EQ(Result("v", "case"), "a-b");
  EXPECT_EQ(Result("v", "stored"), "x");
  // A holds the text %B% itself, so it follows B's later value.
  EXPECT_EQ(Result("v", "follows"), "changed");
  EXPECT_EQ(Result("v", "refs_untouched"), "<not a reference>");
}

// "#" values are expanded with registry and profile references; each case is one value the
// script writes, read back from the registry.
TEST_F(ExpansionTest, RegistryAndProfileReferences) {
  const std::string data = KeyPath() + "\\Data";
  RegWriteString(HKEY_CURRENT_USER, data, "Str", "text");
  RegWriteDword(HKEY_CURRENT_USER, data, "Dw", 42);
  RegWriteDword(HKEY_CURRENT_USER, data, "Neg", 0xFFFFFFFFu);
  RegWriteString(HKEY_CURRENT_USER, data, "Which", "Str");
  RegWriteString(HKEY_CURRENT_USER, data + "\\Parent\\Child1", "v", "1");
  RegWriteString(HKEY_CURRENT_USER, data + "\\Empty", "v", "1");
  const std::string ini = scratch_.File("in.ini");
  WritePrivateProfileStringA("s", "k", "value", ini.c_str());
  WritePrivateProfileStringA("Keys", "Which", "k2", ini.c_str());
  WritePrivateProfileStringA("Main", "k2", "second", ini.c_str());
  WritePrivateProfileStringA("s", "long", std::string(300, 'L').c_str(), ini.c_str());
  WriteProfileStringA("windows", "TallowE2EProbe", "from-win-ini");
  const DWORD fortyTwo = 42;
  struct Case {
    const char* name;
    const char* text;
    DWORD type;
    std::string data;
  } cases[] = {
      {"str", "<$KEY\\Data\\Str>", REG_SZ, "text"},
      // A DWORD reads as "#" and the signed number; the extra "#" keeps it a text.
      {"dw_text", "#<$KEY\\Data\\Dw>", REG_SZ, "#42"},
      {"neg_text", "#<$KEY\\Data\\Neg>", REG_SZ, "#-1"},
      {"dw", "<$KEY\\Data\\Dw>", REG_DWORD,
       std::string(reinterpret_cast<const char*>(&fortyTwo), 4)},
      {"first_subkey", "<$KEY\\Data\\Parent\\>", REG_SZ, "Child1"},
      {"no_subkey", "[<$KEY\\Data\\Empty\\>]", REG_SZ, "[]"},
      {"innermost_first", "<$KEY\\Data\\<$KEY\\Data\\Which>>", REG_SZ, "text"},
      {"through_variable", "<$KEY\\Data\\%V%>", REG_SZ, "text"},
      {"plain", "<^$DIR\\in.ini{s}k>", REG_SZ, "value"},
      {"any_case", "<^$DIR\\IN.INI{S}K>", REG_SZ, "value"},
      {"missing_key", "[<^$DIR\\in.ini{s}nokey>]", REG_SZ, "[]"},
      {"missing_file", "[<^$DIR\\none.ini{s}k>]", REG_SZ, "[]"},
      {"nested", "<^$DIR\\in.ini{Main}<^$DIR\\in.ini{Keys}Which>>", REG_SZ, "second"},
      // An empty file part reads the system profile WIN.INI.
      {"win_ini", "<^{windows}TallowE2EProbe>", REG_SZ, "from-win-ini"},
      // A profile string is read into 261 bytes: 260 characters of a longer entry.
      {"long", "<^$DIR\\in.ini{s}long>", REG_SZ, std::string(260, 'L')},
  };
  std::string script = "[main]\n%V=Str\n";
  for (const Case& c : cases) script += std::string("#$KEY\\") + c.name + "=" + c.text + "\n";
  const bool ran = RunScript(script);
  WriteProfileStringA("windows", "TallowE2EProbe", nullptr);
  ASSERT_TRUE(ran);
  for (const Case& c : cases) {
    DWORD type = 0;
    std::string got;
    ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, KeyPath(), c.name, &type, &got)) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(got, c.data) << c.name;
  }
}

// A leading (FOLDER) names a shell folder; the file part of "^" is expanded that far.
TEST_F(ExpansionTest, SpecialFolders) {
  char programs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, FALSE));
  const std::string name = "te2e-" + std::to_string(GetCurrentProcessId()) + ".ini";
  const std::string inPrograms = std::string(programs) + "\\" + name;
  const bool ran = RunScript(
      "[main]\n"
      "^(PROGRAMS)\\" +
      name +
      "{s}upper=1\n"
      "^(programs)\\" +
      name +
      "{s}lower=1\n"
      "^$DIR\\x(PROGRAMS).ini{s}not_first=1\n");
  const std::string upper = ReadProfile(inPrograms, "s", "upper");
  const std::string lower = ReadProfile(inPrograms, "s", "lower");
  DeleteFileA(inPrograms.c_str());
  ASSERT_TRUE(ran);
  EXPECT_EQ(upper, "1");
  EXPECT_EQ(lower, "1");
  // Not at the start: the text stays as it is.
  EXPECT_EQ(ReadProfile(scratch_.File("x(PROGRAMS).ini"), "s", "not_first"), "1");
}

// Every special-folder name selects its shell folder: a profile file named in it is written
// into the folder Windows reports for it, and a folder without a path fails the entry.
TEST_F(ExpansionTest, EverySpecialFolderName) {
  const std::pair<const char*, int> folders[] = {
      {"PROGRAMS", CSIDL_PROGRAMS},
      {"PERSONAL", CSIDL_PERSONAL},
      {"FAVORITES", CSIDL_FAVORITES},
      {"STARTUP", CSIDL_STARTUP},
      {"RECENT", CSIDL_RECENT},
      {"SENDTO", CSIDL_SENDTO},
      {"BITBUCKET", CSIDL_BITBUCKET},
      {"StartMenu", CSIDL_STARTMENU},
      {"DESKTOPDIRECTORY", CSIDL_DESKTOPDIRECTORY},
      {"NETHOOD", CSIDL_NETHOOD},
      {"templates", CSIDL_TEMPLATES},
  };
  const std::string name = "te2e-" + std::to_string(GetCurrentProcessId()) + ".ini";
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder.first);
    char path[MAX_PATH] = "";
    const bool hasPath = SHGetSpecialFolderPathA(nullptr, path, folder.second, FALSE) && *path;
    const DWORD attributes = hasPath ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    const bool writable =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    const std::string file = std::string(path) + "\\" + name;
    const std::string outcome =
        RunGuarded(std::string("^(") + folder.first + ")\\" + name + "{s}k=1");
    const std::string written = hasPath ? ReadProfile(file, "s", "k") : kMissing;
    if (hasPath) DeleteFileA(file.c_str());
    EXPECT_EQ(outcome, writable ? "went on" : "stopped");
    EXPECT_EQ(written, writable ? "1" : kMissing);
  }
}

using ExpansionOutcomeTest = GuardedTest;

TEST_P(ExpansionOutcomeTest, StopsTheSectionOnlyWhenTheTextCannotBeExpanded) {
  WritePrivateProfileStringA("s", "k", "value", scratch_.File("in.ini").c_str());
  EXPECT_EQ(RunGuarded(GetParam().entries), GetParam().expected);
}

const GuardedCase kExpansionCases[] = {
    {"PercentWithoutClosingPercent", "^$RESULTS{x}v=100%", "stopped"},
    {"UndefinedVariable", "^$RESULTS{x}v=%NOPE%", "stopped"},
    {"NameBetweenTwoPercentSignsIsLookedUp", "^$RESULTS{x}v=50% and 20%", "stopped"},
    {"EmptyNameWithoutThatVariable", "^$RESULTS{x}v=%%", "stopped"},
    {"EmptyNameOnceAssigned", "%=set\n^$RESULTS{x}v=%%", "went on"},
    {"VariableNamesAreCaseSensitive", "%Dir=a\n^$RESULTS{x}v=%dir%", "stopped"},
    {"MissingRegistryValue", "#$KEY\\v=<$KEY\\NoSuchValue>", "stopped"},
    {"SubkeyOfAMissingKey", "#$KEY\\v=<$KEY\\NoSuchKey\\>", "stopped"},
    {"EmptyReference", "#$KEY\\v=<>", "stopped"},
    {"UnclosedAngleBracket", "#$KEY\\v=a<b", "stopped"},
    {"AngleBracketAtTheEnd", "#$KEY\\v=a<", "stopped"},
    {"NotARootWord", "#$KEY\\v=<HKEY_CURRENT_USER\\Software\\x>", "stopped"},
    {"ProfileReferenceWithoutClosingBrace", "#$KEY\\v=<^$DIR\\in.ini{s>", "stopped"},
    {"ProfileReferenceWithoutBraces", "#$KEY\\v=<^$DIR\\in.ini>", "stopped"},
    {"ProfileReferenceToAMissingEntryIsEmpty", "#$KEY\\v=<^$DIR\\in.ini{s}nokey>", "went on"},
    {"EmptyTextExpandsWithReferences", "#$KEY\\v=", "went on"},
    {"ShortcutFileExpandsAtTheFolderLevel", "&$DIR\\in.ini=$DIR\\in.lnk", "went on"},
    {"EmptyShortcutFileFailsTheFolderLevel", "&$DIR\\in.ini=", "stopped"},
    {"QuoteOnlyShortcutFileFailsTheFolderLevel", "&$DIR\\in.ini=\"\"\"\"", "stopped"},
    {"FolderNameNotInTheTable", "^(FONTS)\\te2e.ini{s}k=v", "stopped"},
    {"FolderWithoutClosingParenthesis", "^(PROGRAMS\\te2e.ini{s}k=v", "stopped"},
    {"ProfileWriteKeyWithoutClosingBrace", "^$RESULTS{xk=v", "stopped"},
    {"ProfileWriteKeyWithoutBraces", "^$RESULTSk=v", "stopped"},
    {"SubWithAFailingName", "sub=%NOPE%", "stopped"},
    {"ErrorWithAFailingName", "error2=%NOPE%", "stopped"},
    {"SubOfAMissingSection", "sub=no_such_section", "went on"},
    {"KeyMatchingNoCommand", "reg=whatever\n1st=x", "went on"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExpansionOutcomeTest, ::testing::ValuesIn(kExpansionCases),
                         GuardedCaseName);

}  // namespace
}  // namespace e2e
