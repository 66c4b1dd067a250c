// The process environment.
#pragma once

#include <stddef.h>

namespace sys {

// The environment variable's value; false when it is not set or does not fit.
bool GetEnvironment(const char* name, char* buffer, size_t size);

}  // namespace sys
