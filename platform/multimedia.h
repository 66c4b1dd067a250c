// The multimedia command-string interface.
#pragma once

#include <stddef.h>

namespace sys {

// mciSendStringA(command, reply, size, no window); the result code is not examined. The reply
// is emptied first, so a failing command leaves the empty text.
void MciSendString(const char* command, char* reply, size_t size);

}  // namespace sys
