/*
 * Runs the version and uninstall entries of scripts against a registry loaded from text. A version
 * check shows its result through the section it branches to, which writes to C:\out.ini; an
 * uninstall shows it through a file that the started program leaves. Both files outlive a single
 * case, so they are removed before each one.
 */
#include "registry/version_check.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

#include "regpath/reg_path.h"
#include "script_fixture.h"

namespace {

// Follows the section under test, so its ok, other_version and already_installed entries can name
// these sections. Each writes its own value, which tells the branches apart.
constexpr const char* kOutcomeSections =
    "[on_ok]\n^C:\\out.ini{r}outcome=ok\n"
    "[on_other]\n^C:\\out.ini{r}outcome=other_version\n"
    "[on_already]\n^C:\\out.ini{r}outcome=already_installed\n";

class VersionCheckTest : public ScriptTest {
 protected:
  // A program started without waiting may outlive its script, so it is waited for before the base
  // class tears down.
  void TearDown() override {
    WaitForAllChildren();
    ScriptTest::TearDown();
  }

  // Keys add up over several calls. A failed ASSERT leaves only this helper, and the calling test
  // goes on.
  void LoadRegistry(const std::string& text) {
    WriteFile("fixture.reg", "REGEDIT4\n\n" + text);
    ASSERT_TRUE(host::LoadRegFile(root_ + "/fixture.reg"));
  }

  // The product key of company Example, product Tool, with one subkey per name.
  std::string ProductWithVersions(std::initializer_list<const char*> versions) {
    std::string text = "[HKEY_LOCAL_MACHINE\\Software\\Example\\Tool]\n";
    for (const char* version : versions)
      text += std::string("[HKEY_LOCAL_MACHINE\\Software\\Example\\Tool\\") + version + "]\n";
    return text;
  }

  // Runs [main] and reports which outcome section ran ("" when none) after the status.
  std::string RunVersionCheck(const std::string& versionSection) {
    std::filesystem::remove(root_ + "/out.ini");
    // "after" follows the version entry in [main], so it is missing when the check stops the
    // section. A failing outcome section, for example, gives "1:aborting (stopped)".
    WriteScript("[main]\nversion=check\n^C:\\out.ini{r}after=1\n[check]\n" + versionSection +
                kOutcomeSections);
    int status = Run("main");
    std::string outcome = ReadIni("C:\\out.ini", "r", "outcome");
    std::string after = ReadIni("C:\\out.ini", "r", "after");
    return std::to_string(status) + ":" + outcome + (after == "1" ? "" : " (stopped)");
  }

  bool Exists(const std::string& relative) {
    return std::filesystem::exists(root_ + "/" + relative);
  }

  static void WaitForAllChildren() {
    // With no children left waitpid returns -1 and sets ECHILD, which ends the loop; a call
    // interrupted by a signal is repeated.
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
  }
};

// The subkey name of kRegNameSize characters leaves no room for a terminator; the check still ends
// with ok, as if there were no subkeys.
TEST_F(VersionCheckTest, OutcomeFollowsTheInstalledVersions) {
  struct Case {
    const char* name;
    std::string registry;
    const char* version;
    const char* expected;
  } cases[] = {
      {"no product key", "", "2.0", "0:ok"},
      {"no subkeys", ProductWithVersions({}), "2.0", "0:ok"},
      {"this and another version", ProductWithVersions({"1.0", "2.0"}), "2.0",
       "0:already_installed"},
      {"only another version", ProductWithVersions({"1.0"}), "2.0", "0:other_version"},
      {"match among others", ProductWithVersions({"1.0", "2.0", "3.0"}), "2.0",
       "0:already_installed"},
      {"case ignored", ProductWithVersions({"Release"}), "release", "0:already_installed"},
      {"version from a variable", ProductWithVersions({"2.5"}), "%APPVER%", "0:already_installed"},
      {"subkey name too long for the buffer",
       ProductWithVersions({std::string(kRegNameSize, 'v').c_str()}), "2.0", "0:ok"},
  };
  SetVar("APPVER", "2.5");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading only adds keys, so without this the versions of earlier cases would count in later
    // ones.
    DeleteRegKey("LOCAL_MACHINE\\Software\\Example");
    if (!c.registry.empty()) LoadRegistry(c.registry);
    std::string section = std::string("company=Example\nproduct=Tool\nversion=") + c.version +
                          "\nok=on_ok\nother_version=on_other\nalready_installed=on_already\n";
    EXPECT_EQ(RunVersionCheck(section), c.expected);
  }
}

TEST_F(VersionCheckTest, ProductKeyIsJoinedThenExpanded) {
  LoadRegistry(ProductWithVersions({"2.0"}));
  LoadRegistry("[HKEY_CURRENT_USER\\Software\\Names]\n\"Product\"=\"Tool\"\n");
  SetVar("CO", "Example");
  EXPECT_EQ(RunVersionCheck("company=%CO%\nproduct=<CURRENT_USER\\Software\\Names\\Product>\n"
                            "version=2.0\nalready_installed=on_already\n"),
            "0:already_installed");
  // Expanded as one text: a variable may span the backslash that the join puts in.
  SetVar("A\\B", "Example\\Tool");
  // The parts join to "%A\B%", which names the variable set above and gives Example\Tool. Expanded
  // one by one, each part would hold an unpaired percent sign.
  EXPECT_EQ(RunVersionCheck("company=%A\nproduct=B%\nversion=2.0\nok=on_ok\n"
                            "already_installed=on_already\n"),
            "0:already_installed");
}

TEST_F(VersionCheckTest, StatusOfTheCheckItself) {
  LoadRegistry(ProductWithVersions({"1.0"}));
  // The denied key gets a subkey 2.0 below, the very version asked for, so the ok outcome shows
  // that a key that cannot be opened counts as not installed.
  host::DenyRegistryKey("HKEY_LOCAL_MACHINE\\Software\\Denied\\Tool", true);
  LoadRegistry("[HKEY_LOCAL_MACHINE\\Software\\Denied\\Tool\\2.0]\n");
  // The two %NOPE% versions differ only in whether the product key exists: the version is
  // expanded, and can fail, only once that key is found.
  struct Case {
    const char* name;
    std::string section;
    const char* expected;
  } cases[] = {
      {"missing company", "product=Tool\nversion=2.0\nok=on_ok\n", "1: (stopped)"},
      {"empty product", "company=Example\nproduct=\nversion=2.0\nok=on_ok\n", "1: (stopped)"},
      {"missing version", "company=Example\nproduct=Tool\nother_version=on_other\n",
       "1: (stopped)"},
      {"product key fails to expand", "company=%NOPE%\nproduct=Tool\nversion=2.0\nok=on_ok\n",
       "1: (stopped)"},
      {"version fails to expand with the key present",
       "company=Example\nproduct=Tool\nversion=%NOPE%\nother_version=on_other\n", "1: (stopped)"},
      {"version not expanded without the key",
       "company=Example\nproduct=Nothing\nversion=%NOPE%\nok=on_ok\n", "0:ok"},
      {"key that cannot be opened", "company=Denied\nproduct=Tool\nversion=2.0\nok=on_ok\n",
       "0:ok"},
      {"outcome entry missing", "company=Example\nproduct=Tool\nversion=2.0\nok=on_ok\n", "0:"},
      {"outcome section aborts",
       "company=Example\nproduct=Tool\nversion=2.0\nother_version=aborts\n",
       "1:aborting (stopped)"},
      {"outcome section name not expanded",
       "company=Example\nproduct=Tool\nversion=2.0\nother_version=%LITERAL%\n",
       "0:literally named"},
  };
  // Were the outcome section's name expanded, on_other would run and the case would report
  // other_version.
  SetVar("LITERAL", "on_other");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // abort stands between two writes to the same entry, so "went on" would replace "aborting" if
    // the section did not stop there.
    EXPECT_EQ(RunVersionCheck(c.section + "[aborts]\n^C:\\out.ini{r}outcome=aborting\nabort=\n"
                                          "^C:\\out.ini{r}outcome=went on\n"
                                          "[%LITERAL%]\n^C:\\out.ini{r}outcome=literally named\n"),
              c.expected);
  }
}

TEST_F(VersionCheckTest, UninstallStartsTheRecordedCommandLine) {
  host::RunHostPrograms(true);
  // Writes each argument in brackets on a line of its own, so the text also shows how the command
  // line was split.
  WriteFile("APP/UNINST.EXE",
            "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + root_ + "/uninstalled'\n");
  chmod((root_ + "/APP/UNINST.EXE").c_str(), 0755);
  const std::string list =
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  const std::string tooLong = "C:\\APP\\UNINST.EXE " + std::string(kUninstallCommandSize, 'x');
  // The recorded command holds %EXE%, so it names the program only after the value read from the
  // registry is expanded too.
  LoadRegistry(list + "Tool]\n\"UninstallString\"=\"C:\\\\APP\\\\%EXE% /remove\"\n" + list +
               "Long]\n\"UninstallString\"=\"" + tooLong + "\"\n" + list +
               "Bare]\n\"DisplayName\"=\"Bare\"\n");
  SetVar("EXE", "UNINST.EXE");
  SetVar("PRODUCT", "Tool");
  // Only a value that fails to expand fails the script; a product without a usable command line is
  // passed over with status 0.
  struct Case {
    const char* name;
    const char* value;
    int status;
    bool started;
  } cases[] = {
      {"unknown product", "Unknown", 0, false},
      {"no UninstallString", "Bare", 0, false},
      {"command line longer than the buffer", "Long", 0, false},
      {"value fails to expand", "%NOPE%", 1, false},
      {"recorded product, named through a variable", "%PRODUCT%", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ + "/uninstalled");
    WriteScript(std::string("[main]\nuninstall=") + c.value + "\n");
    EXPECT_EQ(Run("main"), c.status);
    // Nothing started without waiting is still running after this.
    WaitForAllChildren();
    EXPECT_EQ(Exists("uninstalled"), c.started);
  }
  // Reads what the last case left. The case that starts the program must stay last, since a later
  // one would remove the file first.
  std::ifstream in(root_ + "/uninstalled");
  std::string arguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(arguments, "[/remove]\n");
}

}  // namespace
