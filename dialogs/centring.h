// Where a dialog goes when it is centred on the desktop.
#pragma once

struct DesktopRect {
  int left;
  int top;
  int right;
  int bottom;
};

struct DialogOrigin {
  int x;
  int y;
};

// The top left corner that centres a `width` x `height` window on `desktop`, rounding down; a
// window as large as the desktop or larger goes to the desktop's top left corner on that axis.
DialogOrigin CentredOrigin(const DesktopRect& desktop, int width, int height);
