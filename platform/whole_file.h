// A whole file read with the C library, for the host platform and the tools (tallow.exe reads
// files through platform/files.h).
#pragma once

#include <string>

// Appends the bytes of the file at `path`, a path of the running system, to `*bytes`. False
// when it cannot be opened or a read fails.
bool ReadWholeFile(const char* path, std::string* bytes);
