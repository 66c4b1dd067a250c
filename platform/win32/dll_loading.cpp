// Loading DLLs from the system directory only.
#include "platform/win32/dll_loading.h"

#include <string.h>

namespace dll {
namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32: later loads by name look in the system directory only.
constexpr DWORD kSearchSystemDirectoryOnly = 0x800;

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryAFunction = BOOL(WINAPI*)(LPCSTR);

}  // namespace

void RestrictSearch() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  SetDefaultDllDirectoriesFunction setDefaultDirectories;
  if (FindExport(kernel, "SetDefaultDllDirectories", &setDefaultDirectories) &&
      setDefaultDirectories(kSearchSystemDirectoryOnly)) {
    return;
  }
  // Without it the program's own directory stays searched (LoadFromSystemDirectory keeps our
  // loads out of it); the empty DLL directory takes the current directory out. Only here:
  // Windows hands that setting on to the programs a script starts.
  SetDllDirectoryAFunction setDllDirectory;
  if (FindExport(kernel, "SetDllDirectoryA", &setDllDirectory)) setDllDirectory("");
}

HMODULE LoadFromSystemDirectory(const char* fileName) {
  char path[kMaxLibraryPath];
  UINT length = GetSystemDirectoryA(path, sizeof path);
  size_t nameLength = strlen(fileName);
  // A path that does not fit is reported by its needed size; it is never cut.
  if (length == 0 || length >= sizeof path) return nullptr;
  if (path[length - 1] != '\\') path[length++] = '\\';
  if (length + nameLength >= sizeof path) return nullptr;
  memcpy(path + length, fileName, nameLength + 1);
  // The altered search path looks for the DLL's own imports beside it, in the system
  // directory, instead of beside tallow.exe, on systems where RestrictSearch could not narrow
  // the search.
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace dll
