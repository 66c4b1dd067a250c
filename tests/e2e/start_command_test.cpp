// The start command of tallow.exe's hidden main window runs the script once per process: the
// same command posted again, here by the script itself with "sendcommand", is ignored.
#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

using StartCommandTest = InstallerTest;

// Each run of the script appends an "x" to a registry value; the start command (10) reaches the
// main window (class TallowFrame, titled with the application's name) while the script runs, or
// after its end when it is the script's last entry.
TEST_F(StartCommandTest, RunsTheScriptOnce) {
  struct Case {
    const char* where;
    const char* entries;
  };
  const Case cases[] = {
      {"while the script runs", "sendcommand=TallowFrame,MERIDAN install,10,0\n%AFTER=1\n"},
      {"as the last entry", "sendcommand=TallowFrame,MERIDAN install,10,0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    RegWriteString(HKEY_CURRENT_USER, KeyPath(), "runs", "");
    DeleteFileA(results_.c_str());
    ASSERT_TRUE(RunScript(std::string("[main]\n#$KEY\\runs=<$KEY\\runs>x\n^$RESULTS{r}end=1\n") +
                          c.entries));
    DWORD type = 0;
    std::string runs;
    ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, KeyPath(), "runs", &type, &runs));
    EXPECT_EQ(runs, "x");
    EXPECT_EQ(Result("r", "end"), "1");
  }
}

}  // namespace
}  // namespace e2e
