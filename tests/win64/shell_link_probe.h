// Reading and writing shortcuts through the shell's own IShellLinkA and IPersistFile, for the
// tests that compare them with ours or with what tallow.exe saved.
#pragma once

#include <windows.h>
// windows.h first: objbase.h and shlobj.h need its types.
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/host/shell_link_file.h"

namespace shell_probe {

// Room for every text the tests set (the shell takes texts of up to 1024 characters).
constexpr int kTextBuffer = 2048;

// IShellLinkA and its IPersistFile, released at the end.
class ShellLinkObject {
 public:
  ShellLinkObject() {
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link_)))) {
      link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_));
    }
  }
  ~ShellLinkObject() {
    if (file_) file_->Release();
    if (link_) link_->Release();
  }
  ShellLinkObject(const ShellLinkObject&) = delete;
  ShellLinkObject& operator=(const ShellLinkObject&) = delete;

  bool ok() const { return link_ && file_; }
  IShellLinkA* link() const { return link_; }
  IPersistFile* file() const { return file_; }

 private:
  IShellLinkA* link_ = nullptr;
  IPersistFile* file_ = nullptr;
};

inline std::wstring Wide(const std::string& text) {
  wchar_t wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, MAX_PATH);
  return wide;
}

// Loads the shortcut at `path` through the shell and reads every property back.
inline bool LoadThroughShell(const std::string& path, host::ShellLinkProperties* properties) {
  ShellLinkObject shell;
  if (!shell.ok() || FAILED(shell.file()->Load(Wide(path).c_str(), STGM_READ))) return false;
  IShellLinkA* link = shell.link();
  char text[kTextBuffer];
  text[0] = '\0';
  link->GetPath(text, kTextBuffer, nullptr, 0);
  properties->target = text;
  text[0] = '\0';
  link->GetArguments(text, kTextBuffer);
  properties->arguments = text;
  text[0] = '\0';
  link->GetWorkingDirectory(text, kTextBuffer);
  properties->workingDirectory = text;
  text[0] = '\0';
  link->GetDescription(text, kTextBuffer);
  properties->description = text;
  text[0] = '\0';
  int index = -1;
  link->GetIconLocation(text, kTextBuffer, &index);
  properties->iconPath = text;
  properties->iconIndex = index;
  int show = -1;
  link->GetShowCmd(&show);
  properties->showCommand = show;
  return true;
}

}  // namespace shell_probe
