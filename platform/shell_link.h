// Shell shortcuts through the shell-link component: the component model for the length of one
// command, one shell-link object with its persist interface, its set calls and its save.
#pragma once

#include <stddef.h>

#include "platform/owned.h"
#include "platform/paths.h"

namespace shell {

// The wide-character buffer (MAX_PATH, terminator included) the shortcut file's path is
// converted into for the save.
constexpr size_t kShortcutPathSize = sys::kMaxPath;

// CoInitialize(null): true only for S_OK. S_FALSE (the thread has the component model already)
// and every failure give false.
bool InitializeComponentModel();
// CoUninitialize.
void UninitializeComponentModel();

// The component model for one command: initialised when the scope starts and uninitialised
// when it ends, whatever the initialisation answered (the shortcut commands always pair the
// two calls).
class ComponentModelScope {
 public:
  ComponentModelScope() : initialized_(InitializeComponentModel()) {}
  ~ComponentModelScope() { UninitializeComponentModel(); }
  ComponentModelScope(const ComponentModelScope&) = delete;
  ComponentModelScope& operator=(const ComponentModelScope&) = delete;

  // CoInitialize answered S_OK.
  bool Initialized() const { return initialized_; }

 private:
  bool initialized_;
};

// A shell-link object and its persist interface (IShellLinkA and IPersistFile on Windows).
struct ShellLinkObject;
using ShellLinkHandle = ShellLinkObject*;

// CoCreateInstance(CLSID_ShellLink, no outer object, CLSCTX_INPROC_SERVER, IID_IShellLinkA),
// then QueryInterface(IID_IPersistFile). Null when either fails; nothing is then left held.
ShellLinkHandle CreateShellLink();
// Releases the persist interface, then the shell-link object. A null handle is ignored.
void ReleaseShellLink(ShellLinkHandle link);

struct ShellLinkReleaser {
  static constexpr ShellLinkHandle kNull = nullptr;
  static void Close(ShellLinkHandle link) { ReleaseShellLink(link); }
};
using OwnedShellLink = TOwned<ShellLinkHandle, ShellLinkReleaser>;

// IShellLinkA's set calls. The shortcut commands do not look at their results.
void SetLinkPath(ShellLinkHandle link, const char* target);
void SetLinkIconLocation(ShellLinkHandle link, const char* path, int index);
void SetLinkWorkingDirectory(ShellLinkHandle link, const char* directory);
void SetLinkArguments(ShellLinkHandle link, const char* arguments);
void SetLinkDescription(ShellLinkHandle link, const char* description);

// Whether `path` converts from the ANSI code page (MultiByteToWideChar, CP_ACP) into
// kShortcutPathSize wide characters, terminator included.
bool ShortcutPathFits(const char* path);
// Converts `path` as above and saves the shortcut there (IPersistFile::Save, remember TRUE),
// under exactly that name: no extension is added. False when the path does not fit, and then
// nothing is saved, or when the save fails.
bool SaveShellLink(ShellLinkHandle link, const char* path);

}  // namespace shell
