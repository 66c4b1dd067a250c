// Owners of the Windows handles the file, shortcut and conversation code acquires, so every
// path out of a function closes them without hand-written cleanup.
#pragma once

#include <windows.h>
// windows.h first: objbase.h needs its types.
#include <objbase.h>

#include "platform/owned.h"

namespace win {

// FindFirstFileA's search handle.
struct FindCloser {
  static inline const HANDLE kNull = INVALID_HANDLE_VALUE;
  static void Close(HANDLE handle) { FindClose(handle); }
};
using OwnedFind = TOwned<HANDLE, FindCloser>;

// A file opened with CreateFileA (which fails with INVALID_HANDLE_VALUE, not null).
struct FileCloser {
  static inline const HANDLE kNull = INVALID_HANDLE_VALUE;
  static void Close(HANDLE handle) { CloseHandle(handle); }
};
using OwnedFile = TOwned<HANDLE, FileCloser>;

// A COM interface pointer, released when its owner goes.
template <class Interface>
struct ComReleaser {
  static constexpr Interface* kNull = nullptr;
  static void Close(Interface* object) { object->Release(); }
};
template <class Interface>
using OwnedCom = TOwned<Interface*, ComReleaser<Interface>>;

}  // namespace win
