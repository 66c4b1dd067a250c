// The file services on the memory tree (memory_tree.h), with the disk's outcomes: file_system.cpp
// calls these when memory files are on. Internal to the host platform.
#pragma once

#include <stdint.h>

#include "platform/file_system.h"
#include "platform/host/file_objects.h"

namespace host {
namespace internal {

// The entries that FindFirstEntry lists, sorted; null when the search cannot start.
FindObject* FindInMemory(const char* pattern);
bool MakeDirectoryInMemory(const char* path);
bool RemoveFileInMemory(const char* path);
bool RemoveDirectoryInMemory(const char* path);
uint32_t AttributesInMemory(const char* path);
FileObject* OpenInMemory(const char* path);
files::CopyOutcome CopyToMemory(FileObject* source, const char* destination, bool overwrite);
bool CreateNewFileInMemory(const char* path);
bool MakeTempFileInMemory(const char* directory, char* path);
bool MoveInMemory(const char* from, const char* to);
bool SetAttributesInMemory(const char* path, unsigned attributes);

}  // namespace internal
}  // namespace host
