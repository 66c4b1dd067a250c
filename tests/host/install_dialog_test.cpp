// A script-driven dialog on the host: its template, the sections its buttons and "run" start,
// its results, and the "dialog" command's follow-up sections, with a stand-in for the window.
#include <string>
#include <vector>

#include "dialog_stand_in.h"
#include "dialogs/dialog_command.h"
#include "dialogs/install_dialog_logic.h"
#include "script/cancel.h"
#include "script/expansion.h"
#include "script_fixture.h"

namespace {

class InstallDialogTest : public ScriptTest {
 protected:
  void TearDown() override {
    SetDialogAnswerSource(nullptr);
    ScriptTest::TearDown();
  }

  InstallDialogLogic MakeDialog(const char* section) {
    return InstallDialogLogic(ScriptPath.c_str(), section, *Vars, ExecuteCommand);
  }
};

TEST_F(InstallDialogTest, TemplateComesFromTheExpandedResid) {
  SetVar("LANG", "_E");
  WriteScript(
      "[num]\nresid=#101\n"
      "[named]\nresid=ASK%LANG%\n"
      "[undefined]\nresid=ASK%NOLANG%\n"
      "[none]\ntext1=A, b\n");
  struct Case {
    const char* section;
    bool numeric;
    int number;
    const char* name;
  } cases[] = {{"num", true, 101, ""},
               {"named", false, 0, "ASK_E"},
               // A failed expansion leaves the text as it then is.
               {"undefined", false, 0, "ASK%NOLANG%"},
               {"none", false, 0, ""}};
  for (const Case& c : cases) {
    InstallDialogLogic dialog = MakeDialog(c.section);
    EXPECT_EQ(dialog.Template().numeric, c.numeric) << c.section;
    EXPECT_EQ(dialog.Template().number, c.number) << c.section;
    EXPECT_STREQ(dialog.Template().name.c_str(), c.name) << c.section;
  }
}

TEST_F(InstallDialogTest, OpeningFillsTheControlsAndQueuesTheRunCommand) {
  SetVar("TARGET", "C:\\App");
  WriteScript("[d]\ntitle=Setup\ntext12=TARGET, %TARGET%\ntext13=BROKEN\ntext14=LATER, x\n");
  InstallDialogLogic dialog = MakeDialog("d");
  StandInControls window;
  dialog.Open(window);
  EXPECT_EQ(window.caption, "Setup");
  EXPECT_EQ(window.texts.at(12), "C:\\App");
  // The entry without a comma stops the filling.
  EXPECT_EQ(window.texts.count(14), 0u);
  EXPECT_EQ(window.posted, std::vector<int>{kRunCommandId});
}

TEST_F(InstallDialogTest, ReadBackStopsAtAReadOnlyVariable) {
  WriteScript("[d]\ntext1=FIRST, x\ntext2=WINDIR, x\ntext3=THIRD, x\n");
  InstallDialogLogic dialog = MakeDialog("d");
  StandInControls window;
  window.texts = {{1, "one"}, {2, "two"}, {3, "three"}};
  dialog.CollectControls(window);
  EXPECT_EQ(Var("FIRST"), "one");
  EXPECT_NE(Var("WINDIR"), "two");
  EXPECT_EQ(Var("THIRD"), "<none>");
}

// Runs `commands` through a dialog of `section` and returns its closes in order.
struct Click {
  int id;
  const char* controlClass;
};

TEST_F(InstallDialogTest, ResultsOfRunSectionsAndButtons) {
  WriteScript(
      "[runs]\ntext1=SEEN, x\nrun=work\n"
      "[work]\n%DONE=%SEEN%!\n"
      "[fails]\nrun=bad\n"
      "[bad]\nabort=\n"
      "[buttons]\ntext1=SEEN, x\nbutton101=work\nbutton102=bad\nbutton4=bad\nbutton5=work\n");
  struct Case {
    const char* section;
    std::vector<Click> clicks;
    std::vector<int> closes;
  } cases[] = {
      {"runs", {{kRunCommandId, nullptr}}, {1}},
      {"fails", {{kRunCommandId, nullptr}}, {2}},
      // Without a "run" entry the queued command does nothing.
      {"buttons", {{kRunCommandId, nullptr}}, {}},
      {"buttons", {{101, "Button"}}, {}},
      {"buttons", {{102, "Button"}}, {2}},
      // A failing section of a closing button: closed with 2, then with the button.
      {"buttons", {{4, "button"}}, {2, 4}},
      {"buttons", {{5, "BorBtn"}}, {5}},
      {"buttons", {{6, "BUTTON"}}, {6}},
      {"buttons", {{0, "Button"}}, {0}},
      // The class is compared on six characters.
      {"buttons", {{7, "ButtonEx"}}, {7}},
      {"buttons", {{8, "BorBtnX"}}, {8}},
  };
  for (const Case& c : cases) {
    InstallDialogLogic dialog = MakeDialog(c.section);
    StandInControls window;
    window.logic = &dialog;
    window.texts[1] = "typed";
    for (const Click& click : c.clicks)
      EXPECT_TRUE(dialog.Command(window, click.id, click.controlClass)) << c.section;
    EXPECT_EQ(window.closes, c.closes) << c.section << " " << c.clicks[0].id;
    EXPECT_FALSE(dialog.Running());
  }
  // The section saw the controls read back before it ran ("%" keeps the text unexpanded).
  TString done(Var("DONE").c_str());
  EXPECT_EQ(ExpandVars(done), 0);
  EXPECT_STREQ(done.c_str(), "typed!");
}

TEST_F(InstallDialogTest, CommandsOfOtherControlsGoToTheDefaultHandling) {
  WriteScript("[d]\nbutton1=work\nbutton200=work\n[work]\n%RAN=yes\n");
  InstallDialogLogic dialog = MakeDialog("d");
  StandInControls window;
  EXPECT_FALSE(dialog.Command(window, 1, nullptr));  // Enter without an OK button
  EXPECT_FALSE(dialog.Command(window, 2, nullptr));  // Escape
  EXPECT_FALSE(dialog.Command(window, 200, "Edit"));
  EXPECT_FALSE(dialog.Command(window, 200, "Butto"));
  EXPECT_TRUE(window.closes.empty());
  EXPECT_EQ(Var("RAN"), "<none>");
}

// A section entry that clicks the dialog it runs from, as a drained message would.
InstallDialogLogic* clickedDialog = nullptr;
StandInControls* clickedWindow = nullptr;
bool clickHandled = false;
int sectionRuns = 0;

int ClickingHandler(const char* key, const char* value, const Procedure& procedure) {
  if (EqualsNoCase(key, "click")) {
    clickHandled = clickedDialog->Command(*clickedWindow, 4, "Button") &&
                   clickedDialog->Command(*clickedWindow, 2, nullptr) &&
                   clickedDialog->Command(*clickedWindow, kRunCommandId, nullptr);
    return 0;
  }
  if (EqualsNoCase(key, "counted")) ++sectionRuns;
  return ExecuteCommand(key, value, procedure);
}

TEST_F(InstallDialogTest, CommandsAreIgnoredWhileASectionRuns) {
  WriteScript("[d]\nrun=work\nbutton4=work\n[work]\nclick=\ncounted=\n");
  InstallDialogLogic dialog(ScriptPath.c_str(), "d", *Vars, ClickingHandler);
  StandInControls window;
  clickedDialog = &dialog;
  clickedWindow = &window;
  EXPECT_TRUE(dialog.Command(window, kRunCommandId, nullptr));
  EXPECT_TRUE(clickHandled);
  EXPECT_EQ(window.closes, std::vector<int>{1});
  EXPECT_EQ(sectionRuns, 1);
}

TEST_F(InstallDialogTest, SystemCloseGivesACancelRequest) {
  OpenCancelSignal();
  InstallDialogLogic dialog = MakeDialog("d");
  EXPECT_FALSE(TakeCancelRequest(0));
  dialog.SystemClose();
  EXPECT_TRUE(TakeCancelRequest(0));
  EXPECT_FALSE(TakeCancelRequest(0));
  CloseCancelSignal();
}

// Answers every dialog with a fixed result and records what it was shown.
class FixedAnswer : public DialogAnswerSource {
 public:
  explicit FixedAnswer(int result) : result_(result) {}
  int Show(WindowHandle owner, InstallDialogLogic& dialog) override {
    owners.push_back(owner);
    sections.push_back(dialog.SectionName());
    return result_;
  }
  std::vector<WindowHandle> owners;
  std::vector<std::string> sections;

 private:
  int result_;
};

TEST_F(InstallDialogTest, DialogCommandRunsTheFollowUpOfItsResult) {
  WriteScript(
      "[main]\ndialog=Ask\n%AFTER=yes\n"
      "[Ask]\nresid=ASK_E\nok1=one\nok4=four\nok2=bad\n"
      "[one]\n%PICKED=1\n[four]\n%PICKED=4\n[bad]\nabort=\n");
  struct Case {
    int result;
    int status;
    const char* picked;
  } cases[] = {{1, 0, "1"},
               {4, 0, "4"},
               {5, 0, "<none>"},
               {2, 1, "<none>"},
               {kDialogNotShown, kDialogNotShownStatus, "<none>"}};
  for (const Case& c : cases) {
    ReleaseScriptState();
    PrepareScriptState("C:\\tallow\\tallow.exe");
    FixedAnswer answer(c.result);
    SetDialogAnswerSource(&answer);
    EXPECT_EQ(Run("main"), c.status) << c.result;
    EXPECT_EQ(Var("PICKED"), c.picked) << c.result;
    EXPECT_EQ(Var("AFTER"), c.status == 0 ? "yes" : "<none>") << c.result;
    EXPECT_EQ(answer.sections, std::vector<std::string>{"Ask"});
    EXPECT_EQ(answer.owners, std::vector<WindowHandle>{MainWindow});
  }
}

TEST_F(InstallDialogTest, HostShowsNoDialog) {
  WriteScript("[main]\ndialog=Ask\n[Ask]\nresid=LANGUAGE_\nok2=bad\n[bad]\n%RAN=1\n");
  EXPECT_EQ(Run("main"), kDialogNotShownStatus);
  EXPECT_EQ(Var("RAN"), "<none>");
}

}  // namespace
