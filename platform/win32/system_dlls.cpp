// winmm.dll and lz32.dll, loaded at first use from the system directory.
#include "platform/win32/system_dlls.h"

#include "platform/win32/dll_loading.h"

namespace dll {
namespace {

// Whether a DLL's functions were looked up yet, and with what outcome. A DLL that could not be
// loaded is not tried again.
enum class Lookup { kNotYet, kFound, kMissing };

}  // namespace

const WinmmFunctions* Winmm() {
  static WinmmFunctions functions;
  static Lookup lookup = Lookup::kNotYet;
  if (lookup == Lookup::kNotYet) {
    HMODULE module = LoadFromSystemDirectory(kWinmmFile);
    lookup = FindExport(module, "mciSendStringA", &functions.sendString) ? Lookup::kFound
                                                                         : Lookup::kMissing;
  }
  return lookup == Lookup::kFound ? &functions : nullptr;
}

const Lz32Functions* Lz32() {
  static Lz32Functions functions;
  static Lookup lookup = Lookup::kNotYet;
  if (lookup == Lookup::kNotYet) {
    HMODULE module = LoadFromSystemDirectory(kLz32File);
    bool found = FindExport(module, "LZInit", &functions.init) &&
                 FindExport(module, "LZCopy", &functions.copy) &&
                 FindExport(module, "LZClose", &functions.close);
    lookup = found ? Lookup::kFound : Lookup::kMissing;
  }
  return lookup == Lookup::kFound ? &functions : nullptr;
}

}  // namespace dll
