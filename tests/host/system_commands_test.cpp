// Waits, multimedia and system commands on the host platform, where windows, the clock and the
// end of Windows are recorded.
#include "actions/system_commands.h"

#include <string>
#include <vector>

#include "platform/window_control.h"
#include "script/cancel.h"
#include "script_fixture.h"

namespace {

class SystemCommandTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    OpenCancelSignal();
  }
  void TearDown() override {
    CloseCancelSignal();
    ScriptTest::TearDown();
  }

  // The message-queue drains an entry made, the dispatcher's one before it included.
  int Pumps(const char* key, const char* value, int* status) {
    int before = host::PumpCount();
    *status = ExecuteCommand(key, value, ProcedureFor(nullptr));
    return host::PumpCount() - before;
  }
};

TEST_F(SystemCommandTest, WaitForWaitsInSlicesAndReadsNumbersAsAtol) {
  SetVar("MS", "250");
  struct Case {
    const char* value;
    int pumps;  // one drain before the entry and one before each slice of at most 100 ms
  } cases[] = {{"%MS%", 4}, {"100", 2}, {"0", 1}, {"-5", 1}, {"text", 1}, {"  2junk", 2}, {"", 1}};
  for (const Case& c : cases) {
    int status = -1;
    EXPECT_EQ(Pumps("waitfor", c.value, &status), c.pumps) << c.value;
    EXPECT_EQ(status, 0) << c.value;
  }
  int status = -1;
  EXPECT_EQ(Pumps("waitfor", "%NOPE%", &status), 1);
  EXPECT_EQ(status, 1);
}

TEST_F(SystemCommandTest, ACancelRequestEndsAWaitAndItsSection) {
  WriteScript("[main]\nwaitfor=600000\n%AFTER=1\n[later]\nwaitto=7:05\n%AFTER=1\n");
  host::SetLocalClock(7, 4);
  GiveCancelRequest();
  EXPECT_EQ(Run("main"), 1);
  EXPECT_EQ(Var("AFTER"), "<none>");
  // The request was taken: nothing is pending any more.
  EXPECT_FALSE(TakeCancelRequest(0));
  // A request given long before still ends the next wait, in whatever section.
  GiveCancelRequest();
  EXPECT_EQ(Run("later"), 1);
  EXPECT_EQ(Var("AFTER"), "<none>");
}

TEST_F(SystemCommandTest, WaitToReturnsAtOnceForTheCurrentMinuteOrATimeItDoesNotAccept) {
  host::SetLocalClock(7, 5);
  for (const char* value : {"7:05", " 7: 5", "24:00", "12:60", "-1:30", "7", "", "7 :05", "x:1"}) {
    int status = -1;
    EXPECT_EQ(Pumps("waitto", value, &status), 1) << value;
    EXPECT_EQ(status, 0) << value;
  }
  int status = -1;
  EXPECT_EQ(Pumps("waitto", "%NOPE%", &status), 1);
  EXPECT_EQ(status, 1);
}

TEST_F(SystemCommandTest, SendCommandPostsToTheWindowItFinds) {
  WindowHandle window = host::AddTopWindow("SetupClass", "Setup Window");
  struct Case {
    const char* value;
    int status;
    bool posted;
    uintptr_t wParam;
    intptr_t lParam;
  } cases[] = {
      {"SetupClass,Setup Window,12,34", 0, true, 65536 + 12, 34},
      // Blanks around the fields; only the leading number of the fourth field.
      {"  SetupClass ,\tSetup Window  , 12 , 34,56", 0, true, 65536 + 12, 34},
      {"SetupClass,Setup Window,12", 1, false, 0, 0},     // only two commas
      {"OtherClass,Setup Window,12,34", 0, false, 0, 0},  // no such window
      {"SetupClass,Setup Window,x,", 0, true, 65536, 0},  // no digits: 0
  };
  for (const Case& c : cases) {
    size_t before = host::PostedCommands().size();
    EXPECT_EQ(ExecuteCommand("sendcommand", c.value, ProcedureFor(nullptr)), c.status) << c.value;
    ASSERT_EQ(host::PostedCommands().size(), before + (c.posted ? 1 : 0)) << c.value;
    if (!c.posted) continue;
    const host::PostedCommand& post = host::PostedCommands().back();
    EXPECT_EQ(post.window, window);
    EXPECT_EQ(post.wParam, c.wParam) << c.value;
    EXPECT_EQ(post.lParam, c.lParam) << c.value;
  }
}

TEST_F(SystemCommandTest, TitleRenamesTheContextWindowAndTheApplication) {
  WindowHandle window = host::AddTopWindow("Dialog", "Welcome");
  SetVar("PRODUCT", "Example");
  WriteScript("[main]\ntitle=%PRODUCT% Setup\n[bad]\ntitle=%NOPE%\n");
  EXPECT_EQ(RunProcedure("main", ProcedureFor(window)), 0);
  EXPECT_EQ(host::WindowCaption(window), "Example Setup");
  EXPECT_EQ(host::ApplicationName(), "Example Setup");
  EXPECT_EQ(RunProcedure("bad", ProcedureFor(window)), 1);
  EXPECT_EQ(host::WindowCaption(window), "Example Setup");
}

TEST_F(SystemCommandTest, RestartIsRebootAndEveryEndingGoesOn) {
  SetVar("F", "cdaudio");
  WriteScript("[main]\nreboot=\nRestart2=\nshutdown=\nmci=open %F%\n%AFTER=1\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(host::ExitWindowsCalls(),
            (std::vector<unsigned>{sys::kExitReboot, sys::kExitReboot, sys::kExitShutdown}));
  EXPECT_EQ(host::LastMciCommand(), "open cdaudio");
  EXPECT_EQ(Var("AFTER"), "1");
}

}  // namespace
