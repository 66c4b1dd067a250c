// A program for the DLL-planting tests, run from a directory where a marker DLL lies under the
// name of every DLL in dll::kLoadedOnUse. It records into an INI file what it loaded:
//
//   system_dll_probe.exe plain <record>        loads each DLL by bare name, as Windows' default
//                                              search finds it ([loaded] name=module path)
//   system_dll_probe.exe restricted <record>   the same after dll::RestrictSearch
//   system_dll_probe.exe loader <record> <LZ source> <destination>
//       uses the loader's functions: [loader] mci=<reply to "sysinfo all quantity">,
//       lz=<LZCopy result> after expanding the source into the destination
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "platform/win32/dll_loading.h"
#include "platform/win32/system_dlls.h"

namespace {

void Record(const char* file, const char* section, const char* key, const char* value) {
  WritePrivateProfileStringA(section, key, value, file);
}

void LoadByName(const char* record) {
  for (const char* name : dll::kLoadedOnUse) {
    char path[MAX_PATH] = "none";
    HMODULE module = LoadLibraryA(name);
    if (module) GetModuleFileNameA(module, path, MAX_PATH);
    Record(record, "loaded", name, path);
  }
}

void UseLoader(const char* record, const char* source, const char* destination) {
  char reply[64] = "";
  const dll::WinmmFunctions* winmm = dll::Winmm();
  if (winmm) winmm->sendString("sysinfo all quantity", reply, sizeof reply, nullptr);
  Record(record, "loader", "mci", winmm ? reply : "unavailable");

  const dll::Lz32Functions* lz = dll::Lz32();
  if (!lz) {
    Record(record, "loader", "lz", "unavailable");
    return;
  }
  HANDLE in =
      CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileA(destination, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  INT from = lz->init(static_cast<HFILE>(reinterpret_cast<INT_PTR>(in)));
  LONG copied = lz->copy(from, static_cast<HFILE>(reinterpret_cast<INT_PTR>(out)));
  CloseHandle(out);
  lz->close(from);
  char number[16];
  snprintf(number, sizeof number, "%ld", static_cast<long>(copied));
  Record(record, "loader", "lz", number);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* mode = argv[1];
  const char* record = argv[2];
  if (strcmp(mode, "plain") == 0) {
    LoadByName(record);
  } else if (strcmp(mode, "restricted") == 0) {
    dll::RestrictSearch();
    LoadByName(record);
  } else if (strcmp(mode, "loader") == 0 && argc == 5) {
    UseLoader(record, argv[3], argv[4]);
  } else {
    return 2;
  }
  return 0;
}
