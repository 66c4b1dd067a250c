// sendcommand and title run by tallow.exe: a command posted to another program's window, and
// the caption of the installer's own (hidden) main window.
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

constexpr const char* kTargetClass = "TallowE2ETarget";

// The commands the target window received, as the test pumps its messages while tallow runs.
std::vector<std::pair<WPARAM, LPARAM>> Received;

LRESULT CALLBACK TargetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) Received.emplace_back(wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

using SystemCommandTest = InstallerTest;

TEST_F(SystemCommandTest, SendCommandPostsTheIdentifierAsAnAcceleratorCommand) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = TargetProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kTargetClass;
  RegisterClassA(&windowClass);
  HWND target = CreateWindowA(kTargetClass, "Target Window", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(target, nullptr);
  Received.clear();
  // Blanks around the fields; the fourth field's leading number only.
  EXPECT_EQ(RunGuarded(std::string("sendcommand= ") + kTargetClass +
                       " , Target Window ,  1234 , 5678,9\n"
                       "sendcommand2=NoSuchClass,Nothing,1,2"),
            "went on");
  // Whatever is still queued.
  MSG message;
  while (PeekMessageA(&message, target, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  ASSERT_EQ(Received.size(), 1u);
  EXPECT_EQ(Received[0].first, static_cast<WPARAM>(65536 + 1234));
  EXPECT_EQ(Received[0].second, 5678);
  DestroyWindow(target);
  UnregisterClassA(kTargetClass, GetModuleHandleA(nullptr));
}

TEST_F(SystemCommandTest, TitleSetsTheCaptionOfTheMainWindow) {
  // The installer waits after the title so that its window can be looked for meanwhile.
  std::string script =
      WriteScript("[main]\n%NAME=TallowE2E Title Probe\ntitle=%NAME% 42\nwaitfor=4000\n");
  std::string commandLine = "\"" + BuiltProgram("tallow.exe") + "\" \"" + script + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                             scratch_.path().c_str(), &startup, &process));
  HWND found = nullptr;
  for (int i = 0; i < 60 && !found; ++i) {
    found = FindWindowA(nullptr, "TallowE2E Title Probe 42");
    if (!found) WaitPumping(process.hProcess, 50);
  }
  EXPECT_NE(found, nullptr);
  if (!WaitPumping(process.hProcess, 30000)) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace
}  // namespace e2e
