// The start-up floor of any program with a window, as the install benchmark meets it: opens one
// hidden window, closes it and ends. Under Wine this loads the window system and its display
// driver, which a console program such as copy_loop.exe never does.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return 1;
  DestroyWindow(window);
  return 0;
}
