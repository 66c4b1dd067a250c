// The common controls 6 that tallow.exe's manifest asks for (visual styles).
//
// From Vista on, the window manager loads them itself when a dialog creates its first button,
// edit field or list box. Windows XP and Server 2003 redirect those classes to the common
// controls 6 as well but create them only once the DLL is in the process, so there tallow
// loads it before any dialog.
#pragma once

#include <windows.h>

#include "platform/win32/dll_loading.h"

namespace dll {

// Whether a system of the `GetVersion` result `version` needs the load: Windows 5.1 (XP) and
// 5.2 (Server 2003, XP x64) only. Never on older systems: they ignore the manifest, and a load
// by name there would search the program's own directory.
inline bool NeedsCommonControlsLoaded(DWORD version) {
  return (version & 0xFF) == 5 && (version & 0xFF00) != 0;
}

// Systems before XP (Windows 95 to Me report 4.x, NT 4.0 and 2000 4.0 and 5.0) ignore the
// manifest and never load the common controls for a dialog: a page with a progress bar
// (platform/progress.h) could not be created there without this load.
inline bool NeedsCommonControlsFromSystemDirectory(DWORD version) {
  return (version & 0xFF) < 5 || (version & 0xFFFF) == 5;
}

// Loads the common controls on the systems that need it; nothing elsewhere. On XP and Server
// 2003 by name, so that the manifest's side-by-side redirection takes the DLL from the system's
// assembly store ahead of any directory (a program with a manifest ignores ".local" redirection
// too); on older systems from the system directory only, registering its window classes.
// Inline, as the one caller's few bytes.
inline void LoadCommonControlsIfNeeded() {
  DWORD version = GetVersion();
  if (NeedsCommonControlsLoaded(version)) {
    LoadLibraryA("comctl32.dll");
  } else if (NeedsCommonControlsFromSystemDirectory(version)) {
    void(WINAPI * initialise)();
    if (FindExport(LoadFromSystemDirectory("comctl32.dll"), "InitCommonControls", &initialise))
      initialise();
  }
}

}  // namespace dll
