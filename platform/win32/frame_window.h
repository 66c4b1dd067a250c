// TFrameWindow: a top-level window with a caption and an icon.
#pragma once

#include "platform/win32/window.h"

class TFrameWindow : public TWindow {
 public:
  TFrameWindow(HWND parent, const char* title, TModule* module) : TWindow(parent, title, module) {}

  // The icon resource `id` of `module`, set on the window once it exists.
  void SetIcon(TModule* module, int id);

 protected:
  const char* ClassName() const override { return "TallowFrame"; }
  void SetupWindow() override;

 private:
  void ApplyIcon();

  HICON icon_ = nullptr;
};
