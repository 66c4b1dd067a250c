// sendcommand, title, the waits and mci run by tallow.exe: a command posted to another program's
// window, the caption of the installer's own (hidden) main window, the local clock, and the
// statuses of each.
#include <stdio.h>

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

// "waitto" reads the local clock: the minute it is now returns at once (a minute that has just
// passed would wait for the next day, past the run's time limit).
TEST_F(SystemCommandTest, WaitToTheCurrentMinuteReturnsAtOnce) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Far enough from the next minute for the installer to start and read the clock.
  if (now.wSecond >= 45) {
    Sleep((61 - now.wSecond) * 1000);
    GetLocalTime(&now);
  }
  char time[16];
  snprintf(time, sizeof time, "%u:%02u", now.wHour, now.wMinute);
  EXPECT_EQ(RunGuarded(std::string("waitto=") + time), "went on") << time;
}

// Statuses of the waits, "mci", "sendcommand" and "title": only a failed expansion (and a
// send-command value short of three commas) stops the section; a time of day that is not
// accepted, and whatever the multimedia system answers, let it go on at once.
using SystemCommandStatusTest = GuardedTest;

TEST_P(SystemCommandStatusTest, StatusOfTheCommand) {
  EXPECT_EQ(RunGuarded(GetParam().entries), GetParam().expected);
}

const GuardedCase kSystemCommandCases[] = {
    {"WaitForAShortWhile", "%MS=250\nwaitfor=%MS%", "went on"},
    {"WaitForNothing", "waitfor=0\nwaitfor2=-5\nwaitfor3=abc\nwaitfor4=", "went on"},
    {"WaitForThatFailsToExpand", "waitfor=%NOPE%", "stopped"},
    {"WaitToTimesNotAccepted",
     "waitto=24:00\nwaitto2=12:60\nwaitto3=-1:30\nwaitto4=7\nwaitto5=\nwaitto6=7 :05\n"
     "waitto7=:30",
     "went on"},
    {"WaitToThatFailsToExpand", "waitto=%NOPE%:00", "stopped"},
    {"MciAnswersAreNotLookedAt", "mci=status tallownodevice mode\nmci2=no such command", "went on"},
    {"MciThatFailsToExpand", "mci=play %NOPE%", "stopped"},
    {"SendCommandWithTwoCommas", "sendcommand=TallowE2ENoClass,Title,12", "stopped"},
    {"SendCommandWithEmptyFields", "sendcommand=,,,", "went on"},
    {"SendCommandIsNotExpanded", "sendcommand=%NOPE%,%NOPE%,1,2", "went on"},
    {"TitleThatFailsToExpand", "title=%NOPE%", "stopped"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SystemCommandStatusTest, ::testing::ValuesIn(kSystemCommandCases),
                         GuardedCaseName);

}  // namespace
}  // namespace e2e
