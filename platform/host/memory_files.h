// The profile service's second store: profile files kept in memory by their full Windows path
// (see UseMemoryFiles in host_platform.h). Internal to the host platform.
#pragma once

#include <memory>
#include <string>

#include "platform/host/ini_document.h"

namespace host {
namespace internal {

bool MemoryFilesOn();
// The store's name for a Windows path: its full path in upper case; empty when the path names no
// file (see MakeFullPath). Valid until the next call.
const std::string& MemoryFileKey(const char* windowsPath);
struct MemoryFile {
  std::shared_ptr<const IniDocument> document;
  bool writable = true;  // false for a file read from the disk where it could not be written
};
// The file kept under `key`, or null.
const MemoryFile* FindMemoryFile(const std::string& key);
void KeepMemoryFile(const std::string& key, MemoryFile file);
void ResetMemoryFiles();

}  // namespace internal
}  // namespace host
