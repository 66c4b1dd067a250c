// tallow.exe's main window: hidden for the whole run and titled with the application's name; its
// start command runs the script once per process: the same command posted again, here by the
// script itself with "sendcommand", is ignored.
#include <string>

#include "tests/e2e/dialog_driver.h"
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

struct WindowSearch {
  DWORD processId;
  HWND mainWindow;
  int visible;
};

BOOL CALLBACK NoteWindow(HWND window, LPARAM context) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId) return TRUE;
  if (IsWindowVisible(window)) ++search->visible;
  char title[64] = "";
  GetWindowTextA(window, title, sizeof title);
  if (std::string(title) == "MERIDAN install") search->mainWindow = window;
  return TRUE;
}

// While the script runs (here in a wait), the installer has its main window, and shows nothing.
TEST_F(StartCommandTest, MainWindowStaysHidden) {
  RunningProgram installer(
      BuiltProgram("tallow.exe"),
      {WriteScript("[main]\n^$RESULTS{r}waiting=1\nwaitfor=3000\n^$RESULTS{r}end=1\n")},
      scratch_.path());
  ASSERT_TRUE(installer.started());
  WindowSearch search = {installer.id(), nullptr, 0};
  for (DWORD start = GetTickCount(); GetTickCount() - start < kDialogTimeoutMs;) {
    if (Result("r", "waiting") == "1") break;
    if (WaitForSingleObject(installer.handle(), 50) == WAIT_OBJECT_0) break;
  }
  ASSERT_EQ(Result("r", "waiting"), "1");
  EnumWindows(NoteWindow, reinterpret_cast<LPARAM>(&search));
  EXPECT_NE(search.mainWindow, nullptr);
  EXPECT_EQ(search.visible, 0);
  ASSERT_TRUE(RanToCompletion(installer.Wait()));
  EXPECT_EQ(Result("r", "end"), "1");
}

}  // namespace
}  // namespace e2e
