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
  std::string entries = "[main]\n";
  for (int i = 0; i < 100000; ++i)
    entries += "%V" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  entries += "[tail]\n";
  RunScript(entries);
  std::string sections;
  for (int i = 0; i < 100000; ++i)
    sections += "[s" + std::to_string(i) + "]\nsub=s" + std::to_string(i + 1) + "\n";
  sections += "[main]\nsub=s0\n^C:\\out.ini{r}after=%NOPE%\n";
  EXPECT_EQ(RunScript(sections), "");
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
  };
  for (const auto& c : cases) {
    std::filesystem::remove(root_ + "/out.ini");
    EXPECT_EQ(RunScript(c.script), c.after) << c.script;
  }
}

}  // namespace
