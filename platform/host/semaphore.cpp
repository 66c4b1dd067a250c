// Host semaphores: one thread gives and takes, as in the installer, so a count is enough; a
// take that finds none sleeps out its time-out as the real wait would.
#include "platform/semaphore.h"

#include <time.h>

struct SemaphoreObject {
  long count;
  long maximum;
};

namespace sync {

SemaphoreHandle MakeSemaphore(long initialCount, long maximumCount) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) return nullptr;
  return new SemaphoreObject{initialCount, maximumCount};
}

void ReleaseOne(SemaphoreHandle semaphore) {
  if (semaphore && semaphore->count < semaphore->maximum) ++semaphore->count;
}

bool TakeOne(SemaphoreHandle semaphore, uint32_t timeoutMs) {
  if (!semaphore) return false;
  if (semaphore->count > 0) {
    --semaphore->count;
    return true;
  }
  timespec pause = {static_cast<time_t>(timeoutMs / 1000),
                    static_cast<long>(timeoutMs % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
  return false;
}

void CloseSemaphore(SemaphoreHandle semaphore) {
  delete semaphore;
}

}  // namespace sync
