#include "platform/random.h"

#include <windows.h>

#include "platform/win32/dll_loading.h"

namespace sys {

void RandomBytes(void* buffer, size_t size) {
  // advapi32 is imported, so it is loaded already.
  BOOLEAN(WINAPI * generate)(void*, ULONG);
  if (dll::FindExport(GetModuleHandleA("advapi32.dll"), "SystemFunction036", &generate) &&
      generate(buffer, static_cast<ULONG>(size)))
    return;
  static DWORD counter = 0;
  DWORD state = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ (++counter * 0x9E3779B9u);
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<unsigned char>(state >> 24);
  }
}

}  // namespace sys
