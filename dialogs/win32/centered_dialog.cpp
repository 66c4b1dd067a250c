#include "dialogs/win32/centered_dialog.h"

#include "dialogs/centring.h"

void TCenteredDialog::CentreOnDesktop() {
  RECT desktop;
  if (!GetClientRect(GetDesktopWindow(), &desktop)) return;
  DialogOrigin origin =
      CentredOrigin({desktop.left, desktop.top, desktop.right, desktop.bottom}, Attr.W, Attr.H);
  Attr.X = origin.x;
  Attr.Y = origin.y;
  SetWindowPos(handle_, nullptr, Attr.X, Attr.Y, Attr.W, Attr.H, kCentreFlags);
}

bool TCenteredDialog::SetupDialog() {
  TDialog::SetupDialog();
  CentreOnDesktop();
  return true;
}
