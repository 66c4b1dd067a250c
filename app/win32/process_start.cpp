// The process's first code, in place of the C runtime's start-up: the installer needs of it only
// the arguments and its global objects. msvcrt.dll readies itself as it loads, so its functions
// work without more. Leaving out the rest of the start-up (thread-local storage callbacks,
// run-time relocation, the runtime's exception filter) keeps the installer small.
#include <windows.h>

#include "app/win32/installer_main.h"

extern "C" {

// The linker's list of global constructors: -1, the constructors, then a null entry. The linker
// script gives it two names; libgcc has a fallback definition of one of them, whose object would
// come into the link with it, so the other is used.
#if defined(__i386__)
#define TALLOW_CONSTRUCTOR_LIST "__CTOR_LIST__"
#else
#define TALLOW_CONSTRUCTOR_LIST "___CTOR_LIST__"
#endif
extern void (*constructorList[])() __asm__(TALLOW_CONSTRUCTOR_LIST);

// msvcrt.dll's own argument splitting (the same rules that C programs get); it also sets
// __argc and __argv.
struct MsvcrtStartupInfo {
  int newMode;
};
int __cdecl __getmainargs(int* argc, char*** argv, char*** environment, int expandWildcards,
                          MsvcrtStartupInfo* info);
// A GUI program: msvcrt.dll reports its own fatal errors in a message box, not on stderr.
void __cdecl __set_app_type(int type);
void __cdecl abort();

}  // extern "C"

namespace {

constexpr int kGuiApplication = 2;

// Global objects register their destructors with atexit as they are constructed; they are
// destroyed in reverse order when the program returns. Every global of the installer fits.
constexpr int kMaxExitHandlers = 32;
void (*exitHandlers[kMaxExitHandlers])();
int exitHandlerCount = 0;

// In the order the C++ runtime runs them: from the end of the list back to its start.
void ConstructGlobals() {
  int count = 0;
  while (constructorList[count + 1]) ++count;
  for (int i = count; i >= 1; --i) constructorList[i]();
}

void DestroyGlobals() {
  while (exitHandlerCount > 0) exitHandlers[--exitHandlerCount]();
}

}  // namespace

extern "C" int __cdecl atexit(void(__cdecl* handler)()) {
  if (exitHandlerCount == kMaxExitHandlers) return -1;
  exitHandlers[exitHandlerCount++] = handler;
  return 0;
}

// The linker's default entry for a Windows GUI program. The loader's caller does not return
// here: the process ends with ExitProcess.
extern "C" __attribute__((used)) void WinMainCRTStartup() {
  __set_app_type(kGuiApplication);
  int argc;
  char** argv;
  char** environment;
  MsvcrtStartupInfo info = {0};
  // Fails only when there is no memory for the arguments.
  if (__getmainargs(&argc, &argv, &environment, 0, &info) < 0) abort();
  ConstructGlobals();
  int exitCode = RunInstaller(GetModuleHandleA(nullptr), argc, argv);
  DestroyGlobals();
  ExitProcess(static_cast<UINT>(exitCode));
}
