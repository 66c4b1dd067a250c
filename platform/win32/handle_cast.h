// Between the engine's opaque handle types and the system's own, at the edge where Windows is
// called. Nothing else converts them.
#pragma once

#include <windows.h>

#include "platform/handles.h"

inline HWND ToHwnd(WindowHandle window) {
  return reinterpret_cast<HWND>(window);
}
inline WindowHandle FromHwnd(HWND window) {
  return reinterpret_cast<WindowHandle>(window);
}

// Kernel objects: processes and semaphores are HANDLEs to Windows.
inline HANDLE ToHandle(ProcessHandle process) {
  return reinterpret_cast<HANDLE>(process);
}
inline HANDLE ToHandle(SemaphoreHandle semaphore) {
  return reinterpret_cast<HANDLE>(semaphore);
}
template <class Typed>
Typed FromHandle(HANDLE handle) {
  return reinterpret_cast<Typed>(handle);
}
