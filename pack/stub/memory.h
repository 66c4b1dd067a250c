// Memory from the process heap (the stub has no C library).
#pragma once

#include <stddef.h>

namespace stub {

// Null when there is no memory.
void* Allocate(size_t size);
void Release(void* block);

}  // namespace stub
