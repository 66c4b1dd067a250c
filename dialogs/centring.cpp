#include "dialogs/centring.h"

namespace {

int CentredStart(int start, int extent, int size) {
  return extent > size ? start + (extent - size) / 2 : start;
}

}  // namespace

DialogOrigin CentredOrigin(const DesktopRect& desktop, int width, int height) {
  return {CentredStart(desktop.left, desktop.right - desktop.left, width),
          CentredStart(desktop.top, desktop.bottom - desktop.top, height)};
}
