#include "platform/win32/application.h"

#include "platform/win32/application_module.h"

TApplication::~TApplication() {
  if (ApplicationModule() == this) SetApplicationModule(nullptr);
  delete mainWindow_;
}

void TApplication::SetMainWindow(TFrameWindow* window) {
  if (window != mainWindow_) delete mainWindow_;
  mainWindow_ = window;
}

int TApplication::Run() {
  SetApplicationModule(this);
  int result = InitInstance() ? 0 : 1;
  if (result == 0) MessageLoop();
  SetApplicationModule(nullptr);
  return result;
}

bool TApplication::InitInstance() {
  InitMainWindow();
  if (!mainWindow_ || !mainWindow_->Create()) return false;
  mainWindow_->Show(nCmdShow);
  return true;
}

void TApplication::InitMainWindow() {
  SetMainWindow(new TFrameWindow(nullptr, GetName(), this));
}

// Runs until the main window is destroyed; a WM_QUIT ends the loop early.
void TApplication::MessageLoop() {
  MSG msg;
  while (mainWindow_->GetHandle() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
