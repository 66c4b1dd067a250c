// TApplication: the program's module with a main window and the message loop that serves it.
#pragma once

#include "platform/win32/frame_window.h"
#include "platform/win32/module.h"

class TApplication : public TModule {
 public:
  TApplication(const char* name, HINSTANCE instance) : TModule(name, instance) {}
  ~TApplication() override;

  // Per-instance initialisation, then the message loop until the main window is gone.
  // 0 after a normal run, 1 when initialisation failed.
  int Run();

  TFrameWindow* GetMainWindow() const { return mainWindow_; }
  // Takes ownership of `window`.
  void SetMainWindow(TFrameWindow* window);

  // How the main window is first shown.
  int nCmdShow = SW_SHOWNORMAL;

 protected:
  // Makes the main window (InitMainWindow), creates it and shows it with nCmdShow.
  virtual bool InitInstance();
  // The default main window is a frame window titled with the application's name.
  virtual void InitMainWindow();
  virtual void MessageLoop();

 private:
  TFrameWindow* mainWindow_ = nullptr;
};
