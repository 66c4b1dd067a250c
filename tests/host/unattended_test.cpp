// Unattended runs: dialogs answered from TALLOW_ANSWERS through the dialog section's own
// filling and read-back, the exit codes, restarts that are only asked for, and the answers a run
// records (TALLOW_RECORD) replayed.
#include "app/unattended.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialog_stand_in.h"
#include "dialogs/dialog_answers.h"
#include "platform/window_control.h"
#include "script_fixture.h"

namespace {

// One page with every kind of control entry, a button section, follow-ups and an error section;
// a progress page that runs a section; sections that fail and restart.
constexpr const char* kScript =
    "[main]\n"
    "error=failed\n"
    "%TARGET=C:\\Default\n"
    "dialog=Page\n"
    "^C:\\out.ini{r}after=%TARGET%|%OPT%|%DRIVE%\n"
    "[Page]\n"
    "resid=PAGE_E\n"
    "text12=TARGET, %TARGET%\n"
    "checkbox7=0, OPT, yes\n"
    "listbox20a=1, DRIVE, C:\n"
    "listbox20b=0, DRIVE, D:\n"
    "text13=WINDIR, x\n"
    "button4=clicked\n"
    "ok4=four\n"
    "ok5=five\n"
    "[clicked]\n^C:\\out.ini{r}clicked=%TARGET%\n"
    "[four]\n^C:\\out.ini{r}ok=4\n"
    "[five]\n^C:\\out.ini{r}ok=5\n"
    "[failed]\n^C:\\out.ini{r}error=ran\n"
    "[working]\ndialog=Progress\ndialog2=Broken\n"
    "[Progress]\nresid=#200\nrun=work\nok1=worked\n"
    "[work]\n^C:\\out.ini{r}work=ran\n"
    "[worked]\n^C:\\out.ini{r}ok=1\n"
    "[Broken]\nresid=#200\nrun=fails\nok2=recovered\n"
    "[recovered]\n^C:\\out.ini{r}recovered=2\n"
    "[fails]\nabort=\n"
    "[restarts]\nreboot=\nshutdown=\n^C:\\out.ini{r}after=restart\n";

class UnattendedTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ReleaseScriptState();
    unsetenv(kAnswersVariable);
    unsetenv(kRecordVariable);
    WriteFile("tallow/setup.ini", kScript);
  }
  void TearDown() override {
    unsetenv(kAnswersVariable);
    unsetenv(kRecordVariable);
    SetDialogAnswerSource(nullptr);
    PrepareScriptState("C:\\tallow\\tallow.exe");
    ScriptTest::TearDown();
  }

  // Runs the script's `section` as tallow.exe does; the exit code.
  int Start(const char* section) {
    std::filesystem::remove(root_ + "/out.ini");
    const char* args[] = {"tallow.exe", "C:\\tallow\\setup.ini", section};
    ConfigureFromCommandLine(3, const_cast<char**>(args));
    return StartupRoutine();
  }
  std::string Result(const char* key) {
    char buffer[1024];
    profile::GetString("r", key, buffer, sizeof buffer, "C:\\out.ini");
    return buffer;
  }
};

TEST_F(UnattendedTest, AnswersDriveTheDialogsAndTheExitCodeTellsTheOutcome) {
  struct Case {
    const char* name;
    const char* answers;  // the answers file; null: TALLOW_ANSWERS unset
    const char* section;
    int exitCode;
    const char* after;    // the start section's last entry: %TARGET%|%OPT%|%DRIVE%
    const char* ok;       // the follow-up that ran
    const char* clicked;  // what the button section saw
    const char* error;    // whether the error section ran
  } cases[] = {
      // What the dialog section filled in: the text, a cleared box (OPT stays as it was: new,
      // empty) and the list item selected by the filling.
      {"result only", "[Page]\nresult=4\n", "main", kExitSucceeded, "C:\\Default||C:", "4",
       "C:\\Default", ""},
      {"control values",
       "[Page]\nResult=5\ntext12=D:\\Apps\ncheckbox7=1\nlistbox20=D:\n"
       "text13=read-only is kept\n",
       "main", kExitSucceeded, "D:\\Apps| yes|D:", "5", "", ""},
      // The button section sees the answer; the filling after it trims the text, as it would
      // in a shown dialog.
      {"button section sees the answers", "[Page]\nresult=4\ntext12=\"  E:\\Spaced  \"\n", "main",
       kExitSucceeded, "E:\\Spaced||C:", "4", "E:\\Spaced", ""},
      {"nothing selected", "[Page]\nresult=5\nlistbox20=\n", "main", kExitSucceeded,
       "C:\\Default||", "5", "", ""},
      // Not answered: the run stops as if the person had cancelled; the error section runs.
      {"unanswered dialog", "[Other]\nresult=1\n", "main", kExitCancelled, "", "", "", "ran"},
      {"answer without a result", "[Page]\ntext12=D:\\Apps\n", "main", kExitCancelled, "", "", "",
       "ran"},
      // "run" sections need no answer: 1 after success, 2 after failure.
      {"run sections", "", "working", kExitSucceeded, "", "1", "", ""},
      {"restart asked for", "", "restarts", kExitRestartNeeded, "restart", "", "", ""},
      {"start section failing", "", "fails", kExitFailed, "", "", "", ""},
      // Without the variable nothing changes: no dialog on the host, exit code 0.
      {"no variable, dialog", nullptr, "main", kExitSucceeded, "", "", "", "ran"},
      {"no variable, failing", nullptr, "fails", kExitSucceeded, "", "", "", ""},
  };
  for (const Case& c : cases) {
    if (c.answers) {
      WriteFile("answers.ini", c.answers);
      setenv(kAnswersVariable, "C:\\answers.ini", 1);
    } else {
      unsetenv(kAnswersVariable);
    }
    EXPECT_EQ(Start(c.section), c.exitCode) << c.name;
    EXPECT_EQ(Result("after"), c.after) << c.name;
    EXPECT_EQ(Result("ok"), c.ok) << c.name;
    EXPECT_EQ(Result("clicked"), c.clicked) << c.name;
    EXPECT_EQ(Result("error"), c.error) << c.name;
  }
  EXPECT_TRUE(host::ExitWindowsCalls().empty()) << "unattended runs end no Windows session";
}

TEST_F(UnattendedTest, RunSectionsAndRestartsWithoutAnswers) {
  setenv(kAnswersVariable, "C:\\answers.ini", 1);
  WriteFile("answers.ini", "");
  EXPECT_EQ(Start("working"), kExitSucceeded);
  EXPECT_EQ(Result("work"), "ran");
  EXPECT_EQ(Result("recovered"), "2");

  unsetenv(kAnswersVariable);
  EXPECT_EQ(Start("restarts"), kExitSucceeded);
  EXPECT_EQ(host::ExitWindowsCalls(),
            (std::vector<unsigned>{sys::kExitReboot, sys::kExitShutdown}));
}

TEST_F(UnattendedTest, AnswersFileFoundNowhereRunsNothing) {
  setenv(kAnswersVariable, "C:\\missing.ini", 1);
  EXPECT_EQ(Start("restarts"), kExitFailed);
  EXPECT_EQ(Result("after"), "");
  // A bare name is looked for as the script is: beside the module first.
  WriteFile("tallow/found.ini", "[Page]\nresult=5\n");
  setenv(kAnswersVariable, "found.ini", 1);
  EXPECT_EQ(Start("main"), kExitSucceeded);
  EXPECT_EQ(Result("ok"), "5");
}

// A run that ends before its script (no module path here; no main window without a display)
// fails an unattended deployment; a person's run still ends with 0.
TEST_F(UnattendedTest, RunThatNeverReachesTheScriptFailsOnlyWhenUnattended) {
  WriteFile("answers.ini", "");
  struct Case {
    const char* answers;  // TALLOW_ANSWERS; null: unset
    int exitCode;
  } cases[] = {
      {"C:\\answers.ini", kExitFailed},
      // The variable's value is not looked at: the run never got as far as the file.
      {"C:\\missing.ini", kExitFailed},
      {"", kExitSucceeded},
      {nullptr, kExitSucceeded},
  };
  for (const Case& c : cases) {
    const char* name = c.answers ? c.answers : "unset";
    if (c.answers)
      setenv(kAnswersVariable, c.answers, 1);
    else
      unsetenv(kAnswersVariable);
    EXPECT_EQ(NothingRanExitCode(), c.exitCode) << name;
    host::SetModulePath("");
    EXPECT_EQ(Start("restarts"), c.exitCode) << name;
    EXPECT_EQ(ExitCode, c.exitCode) << name;
    EXPECT_EQ(Result("after"), "") << name;
    host::SetModulePath("C:\\tallow\\tallow.exe");
  }
}

// The person at the screen, played by a test: edits the controls and clicks a button.
class Person : public DialogAnswerSource {
 public:
  int Show(WindowHandle, InstallDialogLogic& dialog) override {
    StandInControls window;
    window.logic = &dialog;
    dialog.Open(window);
    dialog.Command(window, kRunCommandId, nullptr);
    if (window.closes.empty()) {
      window.texts[12] = "  E:\\Typed  ";
      window.checks[7] = 1;
      window.lists[20].selected = 1;  // D:
      dialog.Command(window, 5, "Button");
    }
    ++shown;
    return window.closes.back();
  }
  int shown = 0;
};

TEST_F(UnattendedTest, RecordedAnswersReplayTheInteractiveRun) {
  PrepareScriptState("C:\\tallow\\tallow.exe");
  ScriptPath = "C:\\tallow\\setup.ini";
  Person person;
  std::vector<std::string> interactive;
  {
    DialogAnswers recorder("", "C:\\rec\\answers.ini", person);
    SetDialogAnswerSource(&recorder);
    std::filesystem::create_directories(root_ + "/rec");
    for (const char* section : {"main", "working"}) {
      std::filesystem::remove(root_ + "/out.ini");
      EXPECT_EQ(Run(section), 0);
      interactive.push_back(FileText("out.ini"));
    }
    // Written beside the record until the run ends.
    EXPECT_EQ(FileText("rec/answers.ini"), "<missing>");
    EXPECT_TRUE(recorder.FinishRecord());
    SetDialogAnswerSource(nullptr);
  }
  EXPECT_EQ(person.shown, 3);
  EXPECT_NE(interactive[0].find("after=  E:\\Typed  | yes|D:"), std::string::npos)
      << interactive[0];
  EXPECT_EQ(FileText("rec/answers.ini.tmp"), "<missing>");
  EXPECT_EQ(ReadIni("C:\\rec\\answers.ini", "Page", "result"), "5");
  EXPECT_EQ(ReadIni("C:\\rec\\answers.ini", "Page", "text12"), "  E:\\Typed  ");
  EXPECT_EQ(ReadIni("C:\\rec\\answers.ini", "Page", "checkbox7"), "1");
  EXPECT_EQ(ReadIni("C:\\rec\\answers.ini", "Page", "listbox20"), "D:");
  EXPECT_EQ(ReadIni("C:\\rec\\answers.ini", "Progress", "result"), "1");
  ReleaseScriptState();

  // The replay, unattended, ends in the same results and shows nothing.
  setenv(kAnswersVariable, "C:\\rec\\answers.ini", 1);
  EXPECT_EQ(Start("main"), kExitSucceeded);
  EXPECT_EQ(FileText("out.ini"), interactive[0]);
  EXPECT_EQ(Start("working"), kExitSucceeded);
  EXPECT_EQ(FileText("out.ini"), interactive[1]);
  EXPECT_EQ(person.shown, 3);
}

TEST_F(UnattendedTest, UnattendedRunsRecordWhatTheyAnswered) {
  WriteFile("answers.ini", "[Page]\nresult=5\ncheckbox7=2\n");
  setenv(kAnswersVariable, "C:\\answers.ini", 1);
  // A bare name is taken in the current directory, C:\.
  setenv(kRecordVariable, "record.ini", 1);
  WriteFile("record.ini", "[Stale]\nresult=1\n");
  EXPECT_EQ(Start("main"), kExitSucceeded);
  EXPECT_EQ(ReadIni("C:\\record.ini", "Stale", "result"), "");
  EXPECT_EQ(ReadIni("C:\\record.ini", "Page", "result"), "5");
  EXPECT_EQ(ReadIni("C:\\record.ini", "Page", "text12"), "C:\\Default");
  EXPECT_EQ(ReadIni("C:\\record.ini", "Page", "checkbox7"), "2");
  EXPECT_EQ(ReadIni("C:\\record.ini", "Page", "listbox20"), "C:");
  // The read-back stopped at the read-only variable: nothing after it is an answer.
  EXPECT_EQ(ReadIni("C:\\record.ini", "Page", "text13"), "");

  // A run that shows no dialog leaves the record as it was.
  EXPECT_EQ(Start("restarts"), kExitRestartNeeded);
  EXPECT_EQ(ReadIni("C:\\record.ini", "Page", "result"), "5");
}

// The answers go into a new file beside the record, named from the system's random numbers:
// files that other programs put there first, under the name a record once used or under the
// one drawn, are never written into or removed.
TEST_F(UnattendedTest, RecordIsWrittenThroughANewFileOfARandomName) {
  WriteFile("answers.ini", "[Page]\nresult=5\n");
  setenv(kAnswersVariable, "C:\\answers.ini", 1);
  setenv(kRecordVariable, "C:\\rec\\record.ini", 1);
  WriteFile("rec/record.ini.tmp", "planted");
  WriteFile("rec/record.ini.01020304.tmp", "taken");
  const std::vector<std::string> others = {"record.ini.01020304.tmp", "record.ini.tmp"};
  const std::string taken("\x01\x02\x03\x04", 4);

  // The first name drawn is taken: the second is used.
  host::QueueRandomBytes(taken + "\xaa\xbb\xcc\xdd");
  EXPECT_EQ(Start("main"), kExitSucceeded);
  EXPECT_EQ(ReadIni("C:\\rec\\record.ini", "Page", "result"), "5");
  std::vector<std::string> listing = {"record.ini"};
  listing.insert(listing.end(), others.begin(), others.end());
  EXPECT_EQ(host_test::ListDir(root_ + "/rec"), listing);

  // Every name drawn is taken: nothing is recorded, and the record stays as it was.
  WriteFile("answers.ini", "[Page]\nresult=4\n");
  host::QueueRandomBytes(taken + taken + taken + taken);
  EXPECT_EQ(Start("main"), kExitSucceeded);
  EXPECT_EQ(Result("ok"), "4");
  EXPECT_EQ(ReadIni("C:\\rec\\record.ini", "Page", "result"), "5");
  EXPECT_EQ(host_test::ListDir(root_ + "/rec"), listing);
  EXPECT_EQ(FileText("rec/record.ini.tmp"), "planted");
  EXPECT_EQ(FileText("rec/record.ini.01020304.tmp"), "taken");
}

}  // namespace
