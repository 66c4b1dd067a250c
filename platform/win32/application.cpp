#include "platform/win32/application.h"

TApplication::~TApplication() {
  delete mainWindow_;
}

void TApplication::SetMainWindow(TFrameWindow* window) {
  if (window != mainWindow_) delete mainWindow_;
  mainWindow_ = window;
}

int TApplication::Run() {
  if (!InitInstance()) return 1;
  MessageLoop();
  return 0;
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
