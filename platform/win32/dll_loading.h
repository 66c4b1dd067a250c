// How tallow loads DLLs without running one planted beside it.
//
// tallow.exe imports only DLLs that Windows always takes from the system directory (see
// platform/README.md). Windows looks for any other DLL a program names first in the program's
// own directory, often a Downloads folder where anyone may have left a file of that name, so
// those are loaded at first use by their full path in the system directory (system_dlls.h).
#pragma once

#include <windows.h>

namespace dll {

// Narrows the search for DLLs loaded by name later in this process, including those that
// system DLLs load for themselves: to the system directory where Windows offers that
// (SetDefaultDllDirectories, Windows 8, or 7 and Vista with update KB2533623), and without the
// current directory where it offers that (SetDllDirectoryA, from XP SP1). Both are looked up
// at run time, so tallow still starts on systems that have neither. Called first at entry.
void RestrictSearch();

// The full path of a DLL in the system directory is built in a buffer of this many bytes.
constexpr size_t kMaxLibraryPath = MAX_PATH;

// Loads `fileName` (a bare name such as "winmm.dll") from the system directory and from nowhere
// else; the DLLs it imports are looked for in the system directory first. Null when the full
// path does not fit kMaxLibraryPath or the DLL cannot be loaded from there. The module stays
// loaded for the life of the process.
HMODULE LoadFromSystemDirectory(const char* fileName);

// The export `name` of `module` as a typed function pointer; false (and a null pointer) when
// the module is null or lacks the export.
template <typename Function>
bool FindExport(HMODULE module, const char* name, Function* function) {
  FARPROC address = module ? GetProcAddress(module, name) : nullptr;
  // Through the generic function type, which any function pointer may be cast to and from.
  *function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  return address != nullptr;
}

}  // namespace dll
