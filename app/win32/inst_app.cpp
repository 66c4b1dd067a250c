#include "app/win32/inst_app.h"

#include "app/startup.h"
#include "platform/win32/handle_cast.h"

namespace {

constexpr int kMainIconResource = 1;

}  // namespace

bool TInstApp::InitInstance() {
  // The main window is never shown: the only windows the user sees are the script's dialogs.
  nCmdShow = SW_HIDE;
  if (!TApplication::InitInstance()) return false;
  MainWindow = FromHwnd(GetMainWindow()->GetHandle());
  GetMainWindow()->Post(WM_COMMAND, kStartCommandId, 0);
  return true;
}

void TInstApp::InitMainWindow() {
  TInstWindow* window = new TInstWindow(nullptr, GetName(), this);
  SetMainWindow(window);
  window->SetIcon(this, kMainIconResource);
}

void TInstWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (id != kStartCommandId) {
    TFrameWindow::EvCommand(id, control, notifyCode);
    return;
  }
  if (started_) return;
  started_ = true;
  StartupRoutine();
  Post(WM_CLOSE, 0, 0);
}
