#include "pack/tool/interrupt_cleanup.h"

#include <windows.h>

#include "pack/tool/win32/wide.h"

namespace packtool {
namespace {

// Windows runs the handler on a thread of its own while the packer's thread goes on.
constexpr int kSlots = 8;
wchar_t paths[kSlots][32768];
volatile LONG in_use[kSlots];

BOOL WINAPI OnInterrupt(DWORD) {
  for (int i = 0; i < kSlots; ++i) {
    if (in_use[i]) DeleteFileW(paths[i]);
  }
  return FALSE;  // and the default handler ends the process
}

}  // namespace

void InstallInterruptCleanup() {
  SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

int RememberTemporaryFile(const std::string& path) {
  std::wstring wide = Wide(path);
  if (wide.size() >= 32768) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (in_use[i]) continue;
    memcpy(paths[i], wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    InterlockedExchange(&in_use[i], 1);
    return i;
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kSlots) InterlockedExchange(&in_use[slot], 0);
}

// The Windows build starts no child.
void SetRunningChild(long) {}

}  // namespace packtool
