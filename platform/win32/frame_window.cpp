#include "platform/win32/frame_window.h"

void TFrameWindow::SetIcon(TModule* module, int id) {
  icon_ = LoadIconA(module->GetInstance(), MAKEINTRESOURCEA(id));
  ApplyIcon();
}

void TFrameWindow::SetupWindow() {
  ApplyIcon();
}

void TFrameWindow::ApplyIcon() {
  if (!handle_ || !icon_) return;
  SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
}
