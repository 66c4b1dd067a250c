// TWindow: a C++ object bound to one window, with virtual message handling.
#pragma once

#include <windows.h>

#include "platform/tstring.h"
#include "platform/win32/module.h"

// Position and size of a window, as created or as last recorded.
struct TWindowAttr {
  int X = CW_USEDEFAULT;
  int Y = CW_USEDEFAULT;
  int W = CW_USEDEFAULT;
  int H = CW_USEDEFAULT;
  DWORD Style = WS_OVERLAPPEDWINDOW;
};

class TWindow {
 public:
  // `parent` is the owner window (null for a top-level window); the window keeps its own copy
  // of `title` (the module whose name it often is can be renamed).
  TWindow(HWND parent, const char* title, TModule* module);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND GetHandle() const { return handle_; }
  HWND GetParentHandle() const { return parent_; }
  TModule* GetModule() const { return module_; }
  const char* GetTitle() const { return title_.c_str(); }

  // Registers the window class when needed and creates the window; false when that fails.
  bool Create();
  void Show(int command) { ShowWindow(handle_, command); }
  bool Post(UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(handle_, message, wParam, lParam) != 0;
  }
  void Destroy();

  TWindowAttr Attr;

 protected:
  // The window class: its name and its attributes (the window procedure is always ours).
  virtual const char* ClassName() const { return "TallowWindow"; }
  virtual void GetWindowClass(WNDCLASSA& windowClass) const;
  // Called once the window exists, before it is shown.
  virtual void SetupWindow() {}
  // Every message of the window; the default sends WM_COMMAND to EvCommand.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND with the identifier, the sending control (or null) and the notification code.
  virtual void EvCommand(UINT id, HWND control, UINT notifyCode);
  // What the system would do with the message that is being handled.
  virtual LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;

 private:
  static LRESULT CALLBACK StandardWindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);

  HWND parent_;
  TString title_;
  TModule* module_;
};
