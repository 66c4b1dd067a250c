// Font resources through GDI, and the font-change broadcast.
#include "platform/fonts.h"

#include <windows.h>

namespace fonts {

int Add(const char* file) {
  return AddFontResourceA(file);
}

bool Remove(const char* file) {
  return RemoveFontResourceA(file) != FALSE;
}

void BroadcastChange() {
  SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

}  // namespace fonts
