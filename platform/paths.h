// Path buffer sizes the platform calls share.
#pragma once

#include <stddef.h>

namespace sys {

// MAX_PATH: every path buffer handed to a file, shell or module call.
constexpr size_t kMaxPath = 260;
// The path field of OFSTRUCT, which OpenFile fills.
constexpr size_t kOpenFilePath = 128;

}  // namespace sys
