#include "script/cancel.h"

#include "platform/semaphore.h"

SemaphoreHandle CancelSemaphore = nullptr;

void OpenCancelSignal() {
  CloseCancelSignal();
  CancelSemaphore = sync::MakeSemaphore(kCancelInitialCount, kCancelMaximumCount);
}

void CloseCancelSignal() {
  sync::CloseSemaphore(CancelSemaphore);
  CancelSemaphore = nullptr;
}

void GiveCancelRequest() {
  sync::ReleaseOne(CancelSemaphore);
}

bool TakeCancelRequest(uint32_t timeoutMs) {
  return sync::TakeOne(CancelSemaphore, timeoutMs);
}
