// Finding and appending to files.
#pragma once

#include <stddef.h>

#include "platform/paths.h"

namespace files {

// OpenFile(name, OF_EXIST): true with the full path the search found. False when the file is
// found nowhere, or when its full path does not fit the 127 characters OpenFile reports (a cut
// path could name another file).
bool OpenFileExist(const char* name, char* fullPath, size_t size);
// DOS-style find-first: true when an entry named `path` exists whose attributes `mask` admits
// (read-only 1, hidden 2, system 4, directory 16; plain files always match).
bool FindFirstWithAttributes(const char* path, unsigned mask);
// Appends bytes to a file, creating it when missing; failures are ignored.
void AppendToFile(const char* path, const char* text, size_t length);

}  // namespace files
