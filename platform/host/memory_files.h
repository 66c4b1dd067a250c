// Profile files parsed from the memory tree (memory_tree.h), kept by their full Windows paths
// (see UseMemoryFiles in host_platform.h). Internal to the host platform.
#pragma once

#include <memory>
#include <string>

#include "platform/host/ini_document.h"

namespace host {
namespace internal {

// The store's name for a Windows path: its full path in upper case; empty when the path names no
// file (see MakeFullPath). Valid until the next call.
const std::string& MemoryFileKey(const char* windowsPath);
struct MemoryFile {
  std::shared_ptr<const IniDocument> document;
};
// The file kept under `key`, or null.
const MemoryFile* FindMemoryFile(const std::string& key);
void KeepMemoryFile(const std::string& key, MemoryFile file);
// Drops a parsed file (its text stays in the memory tree), or those whose keys begin with
// `prefix`.
void ForgetMemoryFile(const std::string& key);
void ForgetMemoryFilesUnder(const std::string& prefix);

}  // namespace internal
}  // namespace host
