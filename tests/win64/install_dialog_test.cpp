// Script-driven dialogs under Wine: the "dialog" command shows a template of this program, and a
// driver thread plays the person (texts typed, buttons clicked, the system menu's close).
#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/builtins.h"
#include "dialogs/centring.h"
#include "dispatch/dispatcher.h"
#include "platform/win32/application_module.h"
#include "script/cancel.h"
#include "script/expansion.h"
#include "script/procedure.h"
#include "script/script_state.h"
#include "script/vars.h"
#include "win_test_support.h"

namespace {

// What the driver does once the dialog shows.
struct Action {
  enum Kind {
    kSetText,
    kClick,
    kPostClick,
    kKey,
    kCommand,
    kSystemClose,
    kPause,
    kReadCaption,
    kWaitCaption
  } kind;
  int id;
  const char* text;
};

Action SetText(int id, const char* text) {
  return {Action::kSetText, id, text};
}
Action Click(int id) {
  return {Action::kClick, id, nullptr};
}
// Queued instead of sent: the driver goes on while the button's section runs.
Action PostClick(int id) {
  return {Action::kPostClick, id, nullptr};
}
// A key pressed while the dialog has the focus, through the modal loop's keyboard handling.
Action Key(int virtualKey) {
  return {Action::kKey, virtualKey, nullptr};
}
// The command a key gives without a control (Escape: IDCANCEL, Enter: IDOK), queued directly.
Action Command(int id) {
  return {Action::kCommand, id, nullptr};
}
Action SystemClose() {
  return {Action::kSystemClose, 0, nullptr};
}
// Waits until the dialog's caption is `text` (a section it runs says how far it got).
Action WaitCaption(const char* text) {
  return {Action::kWaitCaption, 0, text};
}
Action Pause(int ms) {
  return {Action::kPause, ms, nullptr};
}
Action ReadCaption() {
  return {Action::kReadCaption, 0, nullptr};
}

// What the driver saw of the dialog before it acted.
struct Seen {
  bool found = false;
  RECT rect = {};
  std::wstring caption;
  std::vector<std::wstring> texts;  // of the controls named by `readIds`
  std::vector<std::wstring> laterCaptions;
  DWORD closedAt = 0;  // tick of the last system-menu close
  bool captionTimedOut = false;
  // Still open well after the last action: closed through the system menu so the test ends.
  bool leftOpen = false;
};

struct Driver {
  DWORD thread;
  std::vector<Action> actions;
  std::vector<int> readIds;
  Seen seen;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char className[16];
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

std::wstring WindowText(HWND window) {
  wchar_t text[256] = L"";
  GetWindowTextW(window, text, 256);
  return text;
}

DWORD WINAPI Drive(void* raw) {
  Driver* driver = static_cast<Driver*>(raw);
  HWND dialog = nullptr;
  for (int tries = 0; tries < 2000 && !dialog; ++tries) {
    EnumThreadWindows(driver->thread, FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) Sleep(10);
  }
  if (!dialog) return 1;
  driver->seen.found = true;
  GetWindowRect(dialog, &driver->seen.rect);
  driver->seen.caption = WindowText(dialog);
  for (int id : driver->readIds) driver->seen.texts.push_back(WindowText(GetDlgItem(dialog, id)));
  for (const Action& action : driver->actions) {
    switch (action.kind) {
      case Action::kSetText:
        SendDlgItemMessageA(dialog, action.id, WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(action.text));
        break;
      case Action::kClick:
        SendDlgItemMessageA(dialog, action.id, BM_CLICK, 0, 0);
        break;
      case Action::kPostClick:
        PostMessageA(GetDlgItem(dialog, action.id), BM_CLICK, 0, 0);
        break;
      case Action::kKey:
        PostMessageA(dialog, WM_KEYDOWN, static_cast<WPARAM>(action.id), 0);
        PostMessageA(dialog, WM_KEYUP, static_cast<WPARAM>(action.id), 0xC0000000);
        break;
      case Action::kCommand:
        PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(action.id), 0);
        break;
      case Action::kSystemClose:
        driver->seen.closedAt = GetTickCount();
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Action::kWaitCaption: {
        std::wstring wanted(action.text, action.text + lstrlenA(action.text));
        int tries = 0;
        for (; tries < 3000 && WindowText(dialog) != wanted; ++tries) Sleep(10);
        if (tries == 3000) driver->seen.captionTimedOut = true;
        break;
      }
      case Action::kPause:
        Sleep(static_cast<DWORD>(action.id));
        break;
      case Action::kReadCaption:
        driver->seen.laterCaptions.push_back(WindowText(dialog));
        break;
    }
  }
  for (int tries = 0; tries < 1000 && IsWindow(dialog); ++tries) Sleep(10);
  if (IsWindow(dialog)) {
    driver->seen.leftOpen = true;
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  return 0;
}

class InstallDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, sizeof module);
    PrepareScriptState(module);
    OpenCancelSignal();
    ScriptPath = dir_.File("script.ini").c_str();
  }
  void TearDown() override {
    CloseCancelSignal();
    ReleaseScriptState();
  }

  // Runs section "main" of `script` while a driver thread performs `actions` on the dialog.
  int Run(const std::string& script, std::vector<Action> actions, std::vector<int> readIds = {}) {
    WriteTextFile(ScriptPath.c_str(), script);
    driver_ = Driver{GetCurrentThreadId(), actions, readIds, Seen()};
    // A dialog that needs nobody (or never shows) runs without a driver.
    HANDLE thread = actions.empty() && readIds.empty()
                        ? nullptr
                        : CreateThread(nullptr, 0, Drive, &driver_, 0, nullptr);
    int status = RunProcedure("main", ProcedureFor(nullptr));
    returnedAt_ = GetTickCount();
    if (thread) {
      WaitForSingleObject(thread, 30000);
      CloseHandle(thread);
    }
    EXPECT_FALSE(driver_.seen.leftOpen) << "the dialog did not close";
    return status;
  }

  std::string Var(const char* name) {
    int index = Vars->FindVariable(name);
    if (index < 0) return "<none>";
    TString value((*Vars)[index].Value);
    ExpandVars(value);
    return value.c_str();
  }

  TempDir dir_;
  Driver driver_;
  DWORD returnedAt_ = 0;
};

// Every follow-up section records the result that chose it.
const char kFollowUps[] =
    "ok1=r1\nok2=r2\nok4=r4\nok5=r5\nok6=r6\nok7=r7\nok8=r8\n"
    "[r1]\n%RESULT=1\n[r2]\n%RESULT=2\n[r4]\n%RESULT=4\n[r5]\n%RESULT=5\n"
    "[r6]\n%RESULT=6\n[r7]\n%RESULT=7\n[r8]\n%RESULT=8\n";

TEST_F(InstallDialogTest, LanguageChooserEndsWithTheButtonsIdentifier) {
  for (int id : {1, 4, 5, 6, 7, 8}) {
    std::string script = "[main]\ndialog=Lang\n[Lang]\nresid=LANGUAGE_\n" + std::string(kFollowUps);
    EXPECT_EQ(Run(script, {Click(id)}, {6}), 0) << id;
    EXPECT_EQ(Var("RESULT"), std::to_string(id));
  }
  EXPECT_EQ(driver_.seen.caption, L"Nyelvv\u00e1laszt\u00e1s");
  ASSERT_EQ(driver_.seen.texts.size(), 1u);
  EXPECT_EQ(driver_.seen.texts[0], L"&Fran\u00e7ais");
  EXPECT_FALSE(TakeCancelRequest(0));
}

TEST_F(InstallDialogTest, ChooserOpensCentredAndItsCloseBoxGivesACancel) {
  std::string script = "[main]\ndialog=Lang\n[Lang]\nresid=LANGUAGE_\n" + std::string(kFollowUps);
  EXPECT_EQ(Run(script, {SystemClose()}), 0);
  EXPECT_EQ(Var("RESULT"), "2");
  EXPECT_TRUE(TakeCancelRequest(0));
  EXPECT_FALSE(TakeCancelRequest(0));

  ASSERT_TRUE(driver_.seen.found);
  RECT desktop;
  GetClientRect(GetDesktopWindow(), &desktop);
  const RECT& r = driver_.seen.rect;
  DialogOrigin centre = CentredOrigin({desktop.left, desktop.top, desktop.right, desktop.bottom},
                                      r.right - r.left, r.bottom - r.top);
  EXPECT_EQ(r.left, centre.x);
  EXPECT_EQ(r.top, centre.y);
}

const char kAskSection[] =
    "[Ask]\nresid=ASK%LANG%\ntitle=Ask %PRODUCT%\ntext12=TARGET, %TARGET%\n"
    "checkbox107=1, OPT, yes\nlistbox20a=1, DRIVE, C:\nlistbox20b=0, DRIVE, D:\n"
    "button101=refresh\nbutton5=fail\n";

TEST_F(InstallDialogTest, ControlsAreFilledAndReadBackOnEveryClose) {
  std::string script = std::string("[main]\n%LANG=_E\n%PRODUCT=Sample\n%TARGET=C:\\App\n") +
                       "dialog=Ask\n" + kAskSection + kFollowUps +
                       "[refresh]\n%REFRESHED=%TARGET%\n[fail]\nabort=\n";
  // Next: the edited text and the cleared check box are read back.
  EXPECT_EQ(Run(script, {SetText(12, "D:\\Edited"), Click(107), Click(4)}, {12}), 0);
  EXPECT_EQ(driver_.seen.caption, L"Ask Sample");
  EXPECT_EQ(driver_.seen.texts, std::vector<std::wstring>{L"C:\\App"});
  EXPECT_EQ(Var("RESULT"), "4");
  EXPECT_EQ(Var("TARGET"), "D:\\Edited");
  EXPECT_EQ(Var("OPT"), "");
  EXPECT_EQ(Var("DRIVE"), "C:");

  // A button above 100 runs its section and keeps the dialog open; the read-back came first.
  // Back's section fails: closed with 2, then with 5, which wins.
  EXPECT_EQ(Run(script, {SetText(12, "E:\\Other"), Click(101), Pause(50), Click(5)}), 0);
  EXPECT_EQ(Var("REFRESHED"), "E:\\Other");
  EXPECT_EQ(Var("RESULT"), "5");
  EXPECT_EQ(Var("OPT"), " yes");

  // The system menu's close reads back as well, and ends with 2.
  EXPECT_EQ(Run(script, {SetText(12, "F:\\Closed"), SystemClose()}), 0);
  EXPECT_EQ(Var("RESULT"), "2");
  EXPECT_EQ(Var("TARGET"), "F:\\Closed");
  EXPECT_TRUE(TakeCancelRequest(0));
}

TEST_F(InstallDialogTest, RunSectionClosesWithItsOutcomeAndButtonsWaitForIt) {
  std::string progress = "[Progress]\nresid=#300\ntext10=STEP, %STEP%\nbutton4=never\n" +
                         std::string(kFollowUps) + "[never]\n%CLICKED=yes\n";
  // Clicks during the run (it waits three seconds) are ignored; the run's success gives 1.
  std::string ok = "[main]\n%STEP=start\ndialog=Progress\n" + progress +
                   "[work]\n%STEP=working\ntitle=Working\nwaitfor=3000\n%LATE=done\n";
  ok.replace(ok.find("button4=never"), 0, "run=work\n");
  EXPECT_EQ(Run(ok, {Pause(200), Click(4), Click(4), ReadCaption()}), 0);
  // "title" in a section the dialog runs names the dialog.
  EXPECT_EQ(driver_.seen.laterCaptions, std::vector<std::wstring>{L"Working"});
  EXPECT_EQ(Var("RESULT"), "1");
  EXPECT_EQ(Var("CLICKED"), "<none>");
  EXPECT_EQ(Var("LATE"), "done");
  EXPECT_EQ(Var("STEP"), "working");

  // The close box during a long wait: the wait ends at once, the dialog with 2.
  std::string cancelled =
      "[main]\n%STEP=start\ndialog=Progress\n" + progress + "[work]\nwaitfor=10000\n%STEP=after\n";
  cancelled.replace(cancelled.find("button4=never"), 0, "run=work\n");
  DWORD start = GetTickCount();
  EXPECT_EQ(Run(cancelled, {Pause(200), SystemClose()}), 0);
  // Well short of the ten seconds, even in the slow 32-bit lane.
  EXPECT_LT(GetTickCount() - start, 9000u);
  EXPECT_EQ(Var("RESULT"), "2");
  EXPECT_EQ(Var("STEP"), "start");
  EXPECT_FALSE(TakeCancelRequest(0));  // the wait took it

  // A failing run section gives 2.
  std::string failing = "[main]\ndialog=Progress\n" + progress + "[work]\nabort=\n";
  failing.replace(failing.find("button4=never"), 0, "run=work\n");
  EXPECT_EQ(Run(failing, {}), 0);
  EXPECT_EQ(Var("RESULT"), "2");
}

// The product page with `entries` placed first in its dialog section (they win over the same
// keys further down), the follow-ups and `sections`.
std::string AskScript(const std::string& entries, const std::string& sections) {
  std::string ask = kAskSection;
  ask.insert(ask.find('\n') + 1, entries);
  return std::string("[main]\n%LANG=_E\n%PRODUCT=Sample\n%TARGET=C:\\App\ndialog=Ask\n") + ask +
         kFollowUps + "[refresh]\n%REFRESHED=%TARGET%\n[fail]\nabort=\n" + sections;
}

// The ways to end the product page that the test above leaves out. Each reads the edited text
// back; none gives a cancel request.
TEST_F(InstallDialogTest, EscapeEnterAndFailingSectionsEndTheDialogAfterReadingBack) {
  struct Case {
    const char* name;
    const char* entries;
    std::vector<Action> actions;
    const char* result;
  } cases[] = {
      {"Escape", "", {SetText(12, "E:\\Escape"), Key(VK_ESCAPE)}, "2"},
      {"Enter", "", {SetText(12, "E:\\Enter"), Key(VK_RETURN)}, "1"},
      // Above 100 a button keeps the dialog open, unless its section fails.
      {"failing section of button 101",
       "button101=fail\n",
       {SetText(12, "E:\\Failed"), Click(101)},
       "2"},
      // While button 101's section runs, the commands of Escape and Enter and the other buttons
      // do nothing; afterwards the dialog answers again.
      {"commands while a button section runs",
       "button101=slow\n",
       {SetText(12, "E:\\Busy"), PostClick(101), WaitCaption("Busy"), Command(IDCANCEL),
        Command(IDOK), Click(4), WaitCaption("Ask Sample"), Click(5)},
       "5"},
  };
  for (const Case& c : cases) {
    std::string script = AskScript(c.entries, "[slow]\ntitle=Busy\nwaitfor=600\n");
    EXPECT_EQ(Run(script, c.actions), 0) << c.name;
    EXPECT_FALSE(driver_.seen.captionTimedOut) << c.name;
    EXPECT_EQ(Var("RESULT"), c.result) << c.name;
    const char* typed = c.actions[0].text;
    EXPECT_EQ(Var("TARGET"), typed) << c.name;
    EXPECT_FALSE(TakeCancelRequest(0)) << c.name;
  }
}

// The close box while a button's section waits ten seconds: the wait ends within about one
// slice, the rest of that section is skipped and the dialog ends with 2.
TEST_F(InstallDialogTest, CloseBoxCutsTheLongWaitOfAButtonSectionShort) {
  std::string script =
      AskScript("button101=long\n", "[long]\ntitle=Waiting\nwaitfor=10000\n%AFTER=yes\n");
  EXPECT_EQ(Run(script, {PostClick(101), WaitCaption("Waiting"), Pause(300), SystemClose()}), 0);
  EXPECT_FALSE(driver_.seen.captionTimedOut);
  DWORD taken = returnedAt_ - driver_.seen.closedAt;
  printf("close box to the end of a 10 s waitfor and its dialog: %lu ms\n",
         static_cast<unsigned long>(taken));
  EXPECT_LT(taken, 5000u);
  EXPECT_EQ(Var("RESULT"), "2");
  EXPECT_EQ(Var("AFTER"), "<none>");
  EXPECT_FALSE(TakeCancelRequest(0));  // the wait took it
}

// Three close-box closes while no wait runs: two requests are kept for the next two waits,
// in whatever section they come; the third wait runs its whole time.
TEST_F(InstallDialogTest, CloseBoxRequestsWaitForLaterWaitsUpToTwo) {
  std::string script = "[main]\ndialog=Lang\n[Lang]\nresid=LANGUAGE_\n" + std::string(kFollowUps) +
                       "[long]\nwaitfor=10000\n%AFTER=long\n[short]\nwaitfor=300\n%AFTER=short\n";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Run(script, {SystemClose()}), 0);
    EXPECT_EQ(Var("RESULT"), "2");
  }
  DWORD start = GetTickCount();
  EXPECT_EQ(RunProcedure("long", ProcedureFor(nullptr)), 1);
  EXPECT_EQ(RunProcedure("long", ProcedureFor(nullptr)), 1);
  DWORD twoWaits = GetTickCount() - start;
  EXPECT_EQ(Var("AFTER"), "<none>");
  start = GetTickCount();
  EXPECT_EQ(RunProcedure("short", ProcedureFor(nullptr)), 0);
  DWORD third = GetTickCount() - start;
  EXPECT_EQ(Var("AFTER"), "short");
  printf("two cancelled 10 s waits: %lu ms; the third, of 300 ms: %lu ms\n",
         static_cast<unsigned long>(twoWaits), static_cast<unsigned long>(third));
  EXPECT_LT(twoWaits, 5000u);
}

// "title" in a button's section renames the dialog (whose section has no "title" entry that
// filling again would put back) and the application.
TEST_F(InstallDialogTest, TitleInAButtonSectionRenamesTheDialogAndTheApplication) {
  TModule application("tallow", GetModuleHandleA(nullptr));
  SetApplicationModule(&application);
  std::string script =
      "[main]\n%LANG=_E\n%PRODUCT=Sample\ndialog=Named\n"
      "[Named]\nresid=ASK%LANG%\nbutton101=name\n" +
      std::string(kFollowUps) + "[name]\ntitle=Named %PRODUCT%\n";
  EXPECT_EQ(Run(script, {ReadCaption(), Click(101), ReadCaption(), Click(4)}), 0);
  SetApplicationModule(nullptr);
  EXPECT_EQ(driver_.seen.laterCaptions, (std::vector<std::wstring>{L"Ask", L"Named Sample"}));
  EXPECT_STREQ(application.GetName(), "Named Sample");
  EXPECT_EQ(Var("RESULT"), "4");
}

TEST_F(InstallDialogTest, MissingTemplateStopsTheSection) {
  for (const char* resid : {"NOSUCH", "", "#999", "#70000"}) {
    std::string script = std::string("[main]\ndialog=D\n%AFTER=yes\n[D]\nresid=") + resid +
                         "\nok2=r2\n[r2]\n%RESULT=2\n";
    EXPECT_EQ(Run(script, {}), 1) << resid;
    EXPECT_EQ(Var("AFTER"), "<none>") << resid;
    EXPECT_EQ(Var("RESULT"), "<none>") << resid;
  }
}

}  // namespace
