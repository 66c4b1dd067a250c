// Script-driven dialogs under Wine: the "dialog" command shows a template of this program, and a
// driver thread plays the person (texts typed, buttons clicked, the system menu's close).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/builtins.h"
#include "dialogs/centring.h"
#include "dispatch/dispatcher.h"
#include "script/cancel.h"
#include "script/expansion.h"
#include "script/procedure.h"
#include "script/script_state.h"
#include "script/vars.h"
#include "win_test_support.h"

namespace {

// What the driver does once the dialog shows.
struct Action {
  enum Kind { kSetText, kClick, kSystemClose, kPause, kReadCaption } kind;
  int id;
  const char* text;
};

Action SetText(int id, const char* text) {
  return {Action::kSetText, id, text};
}
Action Click(int id) {
  return {Action::kClick, id, nullptr};
}
Action SystemClose() {
  return {Action::kSystemClose, 0, nullptr};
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
      case Action::kSystemClose:
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Action::kPause:
        Sleep(static_cast<DWORD>(action.id));
        break;
      case Action::kReadCaption:
        driver->seen.laterCaptions.push_back(WindowText(dialog));
        break;
    }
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
    if (thread) {
      WaitForSingleObject(thread, 30000);
      CloseHandle(thread);
    }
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
