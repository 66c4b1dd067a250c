// TCenteredDialog: a modal dialog that opens in the middle of the screen.
#pragma once

#include "platform/win32/dialog.h"

// Moves without changing size, z-order, activation or owner order, and without a redraw: the
// dialog is not visible yet when it is centred.
constexpr UINT kCentreFlags = SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
static_assert(kCentreFlags == 0x21C, "the centring move's flags");

class TCenteredDialog : public TDialog {
 public:
  using TDialog::TDialog;

  // Moves the dialog to the centre of the desktop (the whole screen, taskbar included) and
  // records the position in Attr.
  void CentreOnDesktop();

 protected:
  // The base's initialisation, then the centring; the system sets the first focus.
  bool SetupDialog() override;
};
