// Shell shortcuts through the shell's IShellLinkA and its IPersistFile.
#include "platform/shell_link.h"

#include <windows.h>
// After windows.h, which they build on.
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/owned_handles.h"

namespace shell {

struct ShellLinkObject {
  // Declared in creation order, so the persist interface is released first.
  win::OwnedCom<IShellLinkA> link;
  win::OwnedCom<IPersistFile> file;
};

static_assert(kShortcutPathSize == MAX_PATH, "the save converts into MAX_PATH wide characters");

bool InitializeComponentModel() {
  return CoInitialize(nullptr) == S_OK;
}

void UninitializeComponentModel() {
  CoUninitialize();
}

ShellLinkHandle CreateShellLink() {
  ShellLinkObject* object = new ShellLinkObject;
  // A failed call leaves its out pointer null (COM's rule), so the owners hold only what exists.
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(object->link.Out()))) ||
      FAILED(object->link.Get()->QueryInterface(IID_IPersistFile,
                                                reinterpret_cast<void**>(object->file.Out())))) {
    delete object;
    return nullptr;
  }
  return object;
}

void ReleaseShellLink(ShellLinkHandle link) {
  delete link;
}

void SetLinkPath(ShellLinkHandle link, const char* target) {
  link->link.Get()->SetPath(target);
}

void SetLinkIconLocation(ShellLinkHandle link, const char* path, int index) {
  link->link.Get()->SetIconLocation(path, index);
}

void SetLinkWorkingDirectory(ShellLinkHandle link, const char* directory) {
  link->link.Get()->SetWorkingDirectory(directory);
}

void SetLinkArguments(ShellLinkHandle link, const char* arguments) {
  link->link.Get()->SetArguments(arguments);
}

void SetLinkDescription(ShellLinkHandle link, const char* description) {
  link->link.Get()->SetDescription(description);
}

bool ShortcutPathFits(const char* path) {
  int needed = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  return needed > 0 && static_cast<size_t>(needed) <= kShortcutPathSize;
}

bool SaveShellLink(ShellLinkHandle link, const char* path) {
  WCHAR wide[kShortcutPathSize];
  // A path that does not fit fails the conversion: it is not saved under a cut name.
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, kShortcutPathSize) == 0) return false;
  return SUCCEEDED(link->file.Get()->Save(wide, TRUE));
}

}  // namespace shell
