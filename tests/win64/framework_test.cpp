// The window framework: an application whose hidden main window handles a posted command and
// closes, and modal dialogs driven by messages posted from their initialisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/application.h"
#include "platform/win32/dialog.h"

namespace {

constexpr UINT kTestCommand = 42;

class TTestWindow : public TFrameWindow {
 public:
  using TFrameWindow::TFrameWindow;
  std::vector<UINT> commands;
  bool visibleDuringCommand = true;

 protected:
  void EvCommand(UINT id, HWND control, UINT notifyCode) override {
    commands.push_back(id);
    if (id != kTestCommand) return TFrameWindow::EvCommand(id, control, notifyCode);
    visibleDuringCommand = IsWindowVisible(GetHandle()) != FALSE;
    Post(WM_CLOSE, 0, 0);
  }
};

class TTestApp : public TApplication {
 public:
  TTestApp() : TApplication("Framework test", GetModuleHandleA(nullptr)) {}
  TTestWindow* window = nullptr;
  HWND handle = nullptr;
  std::string title;
  bool hasIcon = false;

 protected:
  bool InitInstance() override {
    nCmdShow = SW_HIDE;
    if (!TApplication::InitInstance()) return false;
    handle = GetMainWindow()->GetHandle();
    char text[64];
    GetWindowTextA(handle, text, sizeof(text));
    title = text;
    hasIcon = SendMessageA(handle, WM_GETICON, ICON_BIG, 0) != 0;
    GetMainWindow()->Post(WM_COMMAND, kTestCommand, 0);
    return true;
  }
  void InitMainWindow() override {
    window = new TTestWindow(nullptr, GetName(), this);
    SetMainWindow(window);
    window->SetIcon(this, 1);
  }
};

TEST(Application, RunsUntilTheHiddenMainWindowClosesItself) {
  TTestApp app;
  EXPECT_EQ(app.Run(), 0);
  ASSERT_NE(app.window, nullptr);
  EXPECT_EQ(app.window->commands, std::vector<UINT>{kTestCommand});
  EXPECT_FALSE(app.window->visibleDuringCommand);
  EXPECT_EQ(app.title, "Framework test");
  EXPECT_TRUE(app.hasIcon);
  EXPECT_EQ(app.window->GetHandle(), nullptr);
  EXPECT_FALSE(IsWindow(app.handle));
}

TEST(Application, DefaultMainWindowIsAFrameTitledWithTheName) {
  class TQuickApp : public TApplication {
   public:
    TQuickApp() : TApplication("Default frame", GetModuleHandleA(nullptr)) {}
    std::string title;

   protected:
    bool InitInstance() override {
      nCmdShow = SW_HIDE;
      if (!TApplication::InitInstance()) return false;
      char text[64];
      GetWindowTextA(GetMainWindow()->GetHandle(), text, sizeof(text));
      title = text;
      GetMainWindow()->Post(WM_CLOSE, 0, 0);
      return true;
    }
  } app;
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.title, "Default frame");
}

// A dialog that posts the given messages to itself once it is set up.
class TScriptedDialog : public TDialog {
 public:
  TScriptedDialog(const char* templateName, std::vector<MSG> script, int refusals = 0)
      : TDialog(nullptr, templateName, &module_), script_(script), refusals_(refusals) {}

  int setups = 0;
  int closeChecks = 0;
  int systemCloses = 0;
  TWindowAttr recorded;

 protected:
  bool SetupDialog() override {
    ++setups;
    TDialog::SetupDialog();
    recorded = Attr;
    for (const MSG& msg : script_) Post(msg.message, msg.wParam, msg.lParam);
    return true;
  }
  bool CanClose() override { return ++closeChecks > refusals_; }
  // Sees the system command and leaves it to the default handling.
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SYSCOMMAND && wParam == SC_CLOSE) ++systemCloses;
    return TDialog::DialogProc(message, wParam, lParam);
  }

 private:
  static TModule module_;
  std::vector<MSG> script_;
  int refusals_;
};

TModule TScriptedDialog::module_("dialog test", GetModuleHandleA(nullptr));

MSG Message(UINT message, WPARAM wParam, LPARAM lParam = 0) {
  MSG msg = {};
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return msg;
}

TEST(Dialog, OkCancelAndTheSystemCloseEndTheDialogThroughTheCloseCheck) {
  struct Case {
    const char* name;
    MSG message;
    int result;
    int systemCloses;
  } cases[] = {
      {"enter", Message(WM_COMMAND, IDOK), IDOK, 0},
      {"escape", Message(WM_COMMAND, IDCANCEL), IDCANCEL, 0},
      {"system close", Message(WM_SYSCOMMAND, SC_CLOSE), IDCANCEL, 1},
  };
  for (const Case& c : cases) {
    TScriptedDialog dialog("TESTDLG", {c.message});
    EXPECT_EQ(dialog.Execute(), c.result) << c.name;
    EXPECT_EQ(dialog.setups, 1) << c.name;
    EXPECT_EQ(dialog.closeChecks, 1) << c.name;
    EXPECT_EQ(dialog.systemCloses, c.systemCloses) << c.name;
    EXPECT_EQ(dialog.GetHandle(), nullptr) << c.name;
  }
}

TEST(Dialog, RefusedCloseKeepsTheDialogOpenAndOtherCommandsDoNotClose) {
  // The first close is refused; the button and the edit notification close nothing.
  TScriptedDialog dialog(
      "TESTDLG",
      {Message(WM_COMMAND, IDOK), Message(WM_COMMAND, 102),
       Message(WM_COMMAND, MAKEWPARAM(101, EN_CHANGE)), Message(WM_COMMAND, IDCANCEL)},
      1);
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(dialog.closeChecks, 2);
}

TEST(Dialog, TemplatesByNumberAndByNameAndPositionRecorded) {
  TScriptedDialog byHash("#200", {Message(WM_COMMAND, IDOK)});
  EXPECT_EQ(byHash.Execute(), IDOK);
  EXPECT_STREQ(byHash.GetTemplate(), "#200");
  TScriptedDialog byId(MAKEINTRESOURCEA(200), {Message(WM_COMMAND, IDOK)});
  EXPECT_EQ(byId.Execute(), IDOK);
  EXPECT_GT(byId.recorded.W, 0);
  EXPECT_GT(byId.recorded.H, 0);

  TScriptedDialog missing("NOSUCHDIALOG", {});
  EXPECT_EQ(missing.Execute(), -1);
  EXPECT_EQ(missing.setups, 0);
}

}  // namespace
