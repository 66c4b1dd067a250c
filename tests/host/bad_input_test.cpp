// Damaged and hostile scripts: each must end (with the statuses the engine gives) without
// crashing, and the sanitizer build checks that nothing reads or writes out of bounds.
#include <random>

#include "script/control_flow.h"
#include "script_fixture.h"

namespace {

class BadInputTest : public ScriptTest {
 protected:
  // Runs the script through start-up, as tallow.exe does, and reports the "after" marker.
  std::string RunScript(const std::string& text) {
    WriteFile("tallow/tallow.ini", text);
    ReleaseScriptState();
    const char* args[] = {"tallow.exe"};
    ConfigureFromCommandLine(1, const_cast<char**>(args));
    StartupRoutine();
    PrepareScriptState("C:\\tallow\\tallow.exe");
    return ReadIni("C:\\out.ini", "r", "after");
  }
};

TEST_F(BadInputTest, BinaryAndNulFilledScriptsRunWithoutHarm) {
  std::mt19937 random(7);
  std::string binary(256 * 1024, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  EXPECT_EQ(RunScript(binary), "");
  // NUL bytes inside a line end its text there; the next lines still run.
  std::string withNuls = std::string("[main]\n%A=x\0y\n", 14) + "^C:\\out.ini{r}after=[%A%]\n";
  EXPECT_EQ(RunScript(withNuls), "[x]");
}

TEST_F(BadInputTest, HugeLinesAreCutToTheValueBuffer) {
  // The megabyte key cannot fit the key list; the entries before it still run.
  std::string script = "[main]\n%BIG=" + std::string(4 * 1024 * 1024, 'v') +
                       "\n^C:\\out.ini{r}after=%BIG%\n" + std::string(1024 * 1024, 'k') + "=x\n";
  EXPECT_EQ(RunScript(script), std::string(255, 'v'));
}

TEST_F(BadInputTest, HundredThousandEntriesAndSectionsEnd) {
  // The key list holds the first entries only; those run, the rest are cut off.
  std::string entries = "[main]\nsub=assign\n^C:\\out.ini{r}after=%V0%-%V99%-%V9999%\n[assign]\n";
  for (int i = 0; i < 100000; ++i)
    entries += "%V" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  entries += "[tail]\n";
  EXPECT_EQ(RunScript(entries), "");
  entries.replace(entries.find("-%V9999%"), 8, "");
  EXPECT_EQ(RunScript(entries), "0-99");
  // 100,000 sections calling the next: the nesting bound fails the run, which unwinds to
  // start-up and runs the error section.
  std::string sections;
  for (int i = 0; i < 100000; ++i)
    sections += "[s" + std::to_string(i) + "]\nsub=s" + std::to_string(i + 1) + "\n";
  sections += "[main]\nerror=e\nsub=s0\n^C:\\out.ini{r}after=not reached\n";
  sections += "[e]\n^C:\\out.ini{r}after=error ran\n";
  EXPECT_EQ(RunScript(sections), "error ran");
}

TEST_F(BadInputTest, UnclosedReferencesAndEndlessRecursionFail) {
  struct Case {
    const char* script;
    const char* after;
  } cases[] = {
      {"[main]\nerror=e\n%A=100%\n^C:\\out.ini{r}x=%A%\n[e]\n^C:\\out.ini{r}after=error ran\n",
       "error ran"},
      {"[main]\nerror=e\n#CURRENT_USER\\<x=1\n[e]\n^C:\\out.ini{r}after=error ran\n", "error ran"},
      {"[main]\nerror=e\nsub=main\n[e]\n^C:\\out.ini{r}after=error ran\n", "error ran"},
      {"[main]\nerror=e\n%A=x%A%\nsub=%A%\n[e]\n^C:\\out.ini{r}after=error ran\n", "error ran"},
      {"[main]\n%A=%B%\n%B=%A%\n?A:x=nothing\n^C:\\out.ini{r}after=not reached\n", ""},
      // Profile references that lead back to themselves through a variable: every nested
      // expansion shares one budget, so this fails instead of overflowing the stack.
      {"[main]\nerror=e\n%A=<^C:\\s.ini{p}k>\nsub=<^C:\\s.ini{p}%A%>\n"
       "[e]\n^C:\\out.ini{r}after=error ran\n",
       "error ran"},
  };
  WriteFile("s.ini", "[p]\nk=<^C:\\s.ini{p}%A%>\n");
  for (const auto& c : cases) {
    std::filesystem::remove(root_ + "/out.ini");
    EXPECT_EQ(RunScript(c.script), c.after) << c.script;
  }
}

TEST_F(BadInputTest, ErrorSectionNamingAnotherRunsToItsEnd) {
  // The handler renames the error section while it runs: its own run must go on walking the
  // section it started with.
  EXPECT_EQ(RunScript("[main]\nerror=handler\nabort=\n"
                      "[handler]\nerror=another_handler_name\n^C:\\out.ini{r}after=1\n"),
            "1");
}

TEST_F(BadInputTest, NothingOfAnEarlierRunCarriesOver) {
  EXPECT_EQ(RunScript("[main]\nerror=e\nabort=\n[e]\n^C:\\out.ini{r}after=first\n"), "first");
  std::filesystem::remove(root_ + "/out.ini");
  // The second script names no error section: the first run's must not run.
  EXPECT_EQ(RunScript("[main]\nabort=\n[e]\n^C:\\out.ini{r}after=second\n"), "");
  EXPECT_TRUE(ErrorSection.empty());
}

}  // namespace
