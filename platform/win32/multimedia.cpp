// The multimedia command-string interface, through winmm.dll loaded from the system directory.
#include "platform/multimedia.h"

#include "platform/win32/system_dlls.h"

namespace sys {

void MciSendString(const char* command, char* reply, size_t size) {
  if (size > 0) reply[0] = '\0';
  // Without winmm.dll no device answers: the reply stays empty, as for a failing command.
  const dll::WinmmFunctions* winmm = dll::Winmm();
  if (winmm) winmm->sendString(command, reply, static_cast<UINT>(size), nullptr);
}

}  // namespace sys
