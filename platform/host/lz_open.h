// The library's own open by path (LZOpenFileA) on the host, inside the sandbox. The installer
// hands the library files it opened itself (platform/lz_expand.h); the sandbox's tests open
// through this as well.
#pragma once

#include "platform/host/lz_file.h"

namespace lzx {

constexpr unsigned kOpenRead = lz::kOfRead;
constexpr unsigned kOpenCreate = lz::kOfCreate;

// kOpenRead opens a source, kOpenCreate creates or empties a destination: a handle of 0 or more,
// or a negative LZERROR value.
int Open(const char* path, unsigned style);

}  // namespace lzx
