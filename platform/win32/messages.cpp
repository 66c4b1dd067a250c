// The message drain that keeps windows answering while a long command runs.
#include "platform/messages.h"

#include <windows.h>

void PumpMessages() {
  MSG msg;
  // WM_QUIT is dispatched like any other message: only the main loop decides when the run ends.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
