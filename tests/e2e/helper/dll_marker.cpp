// A DLL that shows it was loaded: the tests copy it beside a program under the name of a DLL the
// program must take from the system directory only. When Windows loads it instead, its entry
// point creates "<its own path>.loaded".
//
// It exports the functions tallow uses from those DLLs, so that a program importing them still
// starts with this copy and the marker appears; each one fails.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char marker[MAX_PATH + 8];
  DWORD length = GetModuleFileNameA(instance, marker, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  lstrcpyA(marker + length, ".loaded");
  HANDLE file =
      CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}

// winmm.dll: an unknown device.
__declspec(dllexport) DWORD WINAPI mciSendStringA(LPCSTR, LPSTR, UINT, HWND) {
  return 263;
}

// lz32.dll: LZERROR_BADINHANDLE.
__declspec(dllexport) INT WINAPI LZOpenFileA(LPSTR, void*, WORD) {
  return -1;
}
__declspec(dllexport) LONG WINAPI LZCopy(INT, INT) {
  return -1;
}
__declspec(dllexport) VOID WINAPI LZClose(INT) {}

}  // extern "C"
