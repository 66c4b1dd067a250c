#include "platform/semaphore.h"

#include <windows.h>

#include "platform/win32/handle_cast.h"

namespace sync {

SemaphoreHandle MakeSemaphore(long initialCount, long maximumCount) {
  return FromHandle<SemaphoreHandle>(
      CreateSemaphoreA(nullptr, initialCount, maximumCount, nullptr));
}

void ReleaseOne(SemaphoreHandle semaphore) {
  if (semaphore) ReleaseSemaphore(ToHandle(semaphore), 1, nullptr);
}

bool TakeOne(SemaphoreHandle semaphore, uint32_t timeoutMs) {
  return semaphore && WaitForSingleObject(ToHandle(semaphore), timeoutMs) == WAIT_OBJECT_0;
}

void CloseSemaphore(SemaphoreHandle semaphore) {
  if (semaphore) CloseHandle(ToHandle(semaphore));
}

}  // namespace sync
