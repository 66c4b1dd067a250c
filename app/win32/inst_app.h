// TInstApp and TInstWindow: the installer's application object and its hidden main window, whose
// one command (kStartCommandId) runs the script.
#pragma once

#include "platform/win32/application.h"
#include "platform/win32/frame_window.h"

class TInstApp : public TApplication {
 public:
  TInstApp(const char* name, HINSTANCE instance) : TApplication(name, instance) {}

 protected:
  bool InitInstance() override;
  void InitMainWindow() override;
};

class TInstWindow : public TFrameWindow {
 public:
  TInstWindow(HWND parent, const char* title, TModule* module)
      : TFrameWindow(parent, title, module) {}

 protected:
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  // The start command runs the script once. Any program, the script itself through
  // "sendcommand" included, can post it again; run again it would release the variables of the
  // run in progress, or start the script anew after its end.
  bool started_ = false;
};
