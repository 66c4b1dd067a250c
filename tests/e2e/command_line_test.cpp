// Which script file and which start section the installer runs: its arguments, the string
// resources of the string-table build, and the defaults.
#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

// A script whose sections record, under the tag, which of them ran.
std::string MarkerScript(const std::string& tag) {
  return "[main]\n^$RESULTS{ran}main=" + tag +
         "\n"
         "[other]\n^$RESULTS{ran}other=" +
         tag + "\n";
}

using CommandLineTest = InstallerTest;

TEST_F(CommandLineTest, OneArgumentRunsSectionMainOfThatScript) {
  ASSERT_TRUE(RunScript(MarkerScript("script")));
  EXPECT_EQ(Result("ran", "main"), "script");
  EXPECT_EQ(Result("ran", "other"), kMissing);
}

TEST_F(CommandLineTest, SecondArgumentNamesTheStartSectionInAnyCase) {
  for (const char* section : {"other", "OTHER"}) {
    DeleteFileA(results_.c_str());
    ASSERT_TRUE(RunScript(MarkerScript("script"), section));
    EXPECT_EQ(Result("ran", "other"), "script") << section;
    EXPECT_EQ(Result("ran", "main"), kMissing) << section;
  }
}

TEST_F(CommandLineTest, MissingScriptOrSectionRunsNothingAndExitsZero) {
  EXPECT_TRUE(RanToCompletion(
      RunProgram(BuiltProgram("tallow.exe"), {scratch_.File("no-such-script.ini")})));
  ASSERT_TRUE(RunScript(MarkerScript("script"), "no_such_section"));
  EXPECT_EQ(Result("ran", "main"), kMissing);
  EXPECT_EQ(Result("ran", "other"), kMissing);
  EXPECT_EQ(scratch_.List().size(), 1u) << "only the script itself";
}

// A start section name holds at most 31 characters; a longer one is refused rather than cut,
// since the cut name could be another section.
TEST_F(CommandLineTest, StartSectionLongerThan31CharactersRunsNothing) {
  const std::string name31(31, 'n');
  const std::string name32(32, 'n');
  const std::string script =
      "[" + name31 + "]\n^$RESULTS{ran}len=31\n[" + name32 + "]\n^$RESULTS{ran}len=32\n";
  ASSERT_TRUE(RunScript(script, name32.c_str()));
  EXPECT_EQ(Result("ran", "len"), kMissing);
  ASSERT_TRUE(RunScript(script, name31.c_str()));
  EXPECT_EQ(Result("ran", "len"), "31");
}

// Without arguments the installer runs section "main" of "tallow.ini", looked for beside the
// executable first, then in the current directory, and last along PATH.
TEST_F(CommandLineTest, NoArgumentsRunTallowIniFoundBesideTheExecutableFirst) {
  struct Case {
    const char* what;
    bool besideExe;
    bool inCurrentDir;
    bool onPath;
    const char* expected;
  };
  const Case cases[] = {
      {"beside the executable and in the current directory", true, true, true, "beside-exe"},
      {"in the current directory and along PATH", false, true, true, "current-dir"},
      {"only along PATH", false, false, true, "on-path"},
  };
  char savedPath[32768];
  const DWORD savedLength = GetEnvironmentVariableA("PATH", savedPath, sizeof savedPath);
  ASSERT_LT(savedLength, sizeof savedPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir exeDir("tbin");
    ScratchDir workDir("twork");
    ScratchDir pathDir("tpath");
    const std::string exe = exeDir.File("tallow.exe");
    ASSERT_TRUE(CopyFileA(BuiltProgram("tallow.exe").c_str(), exe.c_str(), FALSE));
    if (c.besideExe) WriteFileBytes(exeDir.File("tallow.ini"), Expand(MarkerScript("beside-exe")));
    if (c.inCurrentDir) {
      WriteFileBytes(workDir.File("tallow.ini"), Expand(MarkerScript("current-dir")));
    }
    if (c.onPath) WriteFileBytes(pathDir.File("tallow.ini"), Expand(MarkerScript("on-path")));
    DeleteFileA(results_.c_str());
    // The installer inherits this PATH, with the directory last.
    SetEnvironmentVariableA("PATH",
                            (std::string(savedPath, savedLength) + ";" + pathDir.path()).c_str());
    const RunOutcome outcome = RunProgram(exe, {}, workDir.path());
    SetEnvironmentVariableA("PATH", savedPath);
    ASSERT_TRUE(RanToCompletion(outcome));
    EXPECT_EQ(Result("ran", "main"), c.expected);
    EXPECT_EQ(Result("ran", "other"), kMissing);
  }
}

// OpenFile reports full paths of up to 127 characters: a script at such a path runs, named by
// its full path or found in the current directory; a script at a longer path is found nowhere.
TEST_F(CommandLineTest, ScriptFullPathOfUpTo127CharactersRuns) {
  const size_t prefix = scratch_.path().size() + 1;
  ASSERT_LT(prefix + 8, 127u);
  for (const size_t length : {size_t{127}, size_t{128}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - prefix - 4, 's') + ".ini";
    const std::string script = WriteScript(MarkerScript("long"), name.c_str());
    ASSERT_EQ(script.size(), length);
    const char* expected = length <= 127 ? "long" : kMissing;
    for (const std::string& argument : {script, name}) {
      DeleteFileA(results_.c_str());
      ASSERT_TRUE(
          RanToCompletion(RunProgram(BuiltProgram("tallow.exe"), {argument}, scratch_.path())));
      EXPECT_EQ(Result("ran", "main"), expected) << argument;
    }
  }
}

// The string-table build carries string resources 1 and 2, which replace the default script
// name and start section; arguments still take precedence over them.
class StringTableBuildTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    const std::string built = BuiltProgram("tallow_strings.exe");
    ASSERT_TRUE(FileExists(built)) << "tallow_strings.exe is built with tallow.exe";
    HMODULE module = LoadLibraryExA(built.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    char text[64];
    if (LoadStringA(module, 1, text, sizeof text) > 0) scriptName_ = text;
    if (LoadStringA(module, 2, text, sizeof text) > 0) sectionName_ = text;
    FreeLibrary(module);
    ASSERT_FALSE(scriptName_.empty()) << "string resource 1 (script name) is missing";
    ASSERT_FALSE(sectionName_.empty()) << "string resource 2 (start section) is missing";
    ASSERT_NE(scriptName_, "tallow.ini");
    ASSERT_NE(sectionName_, "main");
    exe_ = exeDir_.File("tallow_strings.exe");
    ASSERT_TRUE(CopyFileA(built.c_str(), exe_.c_str(), FALSE));
  }

  // Sections "main", "other" and the resource's start section, each recording its run.
  std::string Script(const std::string& tag) {
    return MarkerScript(tag) + "[" + sectionName_ + "]\n^$RESULTS{ran}resource=" + tag + "\n";
  }

  ScratchDir exeDir_{"tstr"};
  std::string exe_;
  std::string scriptName_;
  std::string sectionName_;
};

TEST_F(StringTableBuildTest, NoArgumentsUseTheResourceScriptAndSection) {
  WriteFileBytes(exeDir_.File(scriptName_), Expand(Script("resource-script")));
  WriteFileBytes(exeDir_.File("tallow.ini"), Expand(Script("default-script")));
  ASSERT_TRUE(RanToCompletion(RunProgram(exe_, {}, scratch_.path())));
  EXPECT_EQ(Result("ran", "resource"), "resource-script");
  EXPECT_EQ(Result("ran", "main"), kMissing);
}

TEST_F(StringTableBuildTest, OneArgumentReplacesOnlyTheScript) {
  const std::string script = WriteScript(Script("argument-script"));
  ASSERT_TRUE(RanToCompletion(RunProgram(exe_, {script}, scratch_.path())));
  EXPECT_EQ(Result("ran", "resource"), "argument-script");
  EXPECT_EQ(Result("ran", "main"), kMissing);
}

TEST_F(StringTableBuildTest, TwoArgumentsReplaceBoth) {
  const std::string script = WriteScript(Script("argument-script"));
  ASSERT_TRUE(RanToCompletion(RunProgram(exe_, {script, "other"}, scratch_.path())));
  EXPECT_EQ(Result("ran", "other"), "argument-script");
  EXPECT_EQ(Result("ran", "resource"), kMissing);
}

}  // namespace
}  // namespace e2e
