// Counting semaphores, for signals between a window's message handler and a waiting command on
// the same thread.
#pragma once

#include <stdint.h>

#include "platform/handles.h"
#include "platform/owned.h"

namespace sync {

// CreateSemaphoreA(no security, initial, maximum, no name); null when it cannot be made.
SemaphoreHandle MakeSemaphore(long initialCount, long maximumCount);
// ReleaseSemaphore(semaphore, 1, no previous count): gives one; a give past the maximum is
// lost. A null semaphore is ignored.
void ReleaseOne(SemaphoreHandle semaphore);
// WaitForSingleObject(semaphore, timeoutMs): true when a count was taken within the time-out.
// False for a null semaphore.
bool TakeOne(SemaphoreHandle semaphore, uint32_t timeoutMs);
// CloseHandle; a null semaphore is ignored.
void CloseSemaphore(SemaphoreHandle semaphore);

struct SemaphoreCloser {
  static constexpr SemaphoreHandle kNull = nullptr;
  static void Close(SemaphoreHandle semaphore) { CloseSemaphore(semaphore); }
};
using OwnedSemaphore = TOwned<SemaphoreHandle, SemaphoreCloser>;

}  // namespace sync
