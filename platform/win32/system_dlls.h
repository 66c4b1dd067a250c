// The DLLs tallow uses that Windows does not always take from the system directory: loaded at
// their first use from there only (dll_loading.h), never imported. Each accessor loads its DLL
// once and hands out its functions as typed pointers, or null when the DLL or one of the
// functions is missing; the caller then fails the way its call would fail. Called from the
// installer's one thread.
#pragma once

#include <windows.h>
// After windows.h, which they build on.
#include <lzexpand.h>
#include <mmsystem.h>

namespace dll {

constexpr const char* kWinmmFile = "winmm.dll";
constexpr const char* kLz32File = "lz32.dll";
// Every DLL loaded here, for the checks that none of them is ever taken from elsewhere.
constexpr const char* kLoadedOnUse[] = {kWinmmFile, kLz32File};

// winmm.dll: the multimedia command-string interface.
struct WinmmFunctions {
  decltype(&mciSendStringA) sendString;
};
const WinmmFunctions* Winmm();

// lz32.dll: copying files while expanding the LZ-compressed ones.
struct Lz32Functions {
  decltype(&LZInit) init;
  decltype(&LZCopy) copy;
  decltype(&LZClose) close;
};
const Lz32Functions* Lz32();

}  // namespace dll
