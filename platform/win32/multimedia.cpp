// The multimedia command-string interface.
#include <windows.h>
// After windows.h, which it builds on.
#include <mmsystem.h>

#include "platform/multimedia.h"

namespace sys {

void MciSendString(const char* command, char* reply, size_t size) {
  if (size > 0) reply[0] = '\0';
  mciSendStringA(command, reply, static_cast<UINT>(size), nullptr);
}

}  // namespace sys
