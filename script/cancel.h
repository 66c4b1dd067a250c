// The cancel signal: a request given by closing a script-driven dialog through its system menu
// and taken by the wait commands. Its count is the number of requests given and not yet taken,
// at most kCancelMaximumCount; nothing else ever resets it.
#pragma once

#include <stdint.h>

#include "platform/handles.h"

constexpr long kCancelInitialCount = 0;
constexpr long kCancelMaximumCount = 2;

// Created at the program entry, closed when the application has ended; null outside.
extern SemaphoreHandle CancelSemaphore;

void OpenCancelSignal();
void CloseCancelSignal();
// Holds the signal open for the scope of the application's run.
struct CancelSignalScope {
  CancelSignalScope() { OpenCancelSignal(); }
  ~CancelSignalScope() { CloseCancelSignal(); }
  CancelSignalScope(const CancelSignalScope&) = delete;
  CancelSignalScope& operator=(const CancelSignalScope&) = delete;
};
// Gives one request (lost when two are pending).
void GiveCancelRequest();
// Takes one pending request, waiting at most `timeoutMs` for it; false when none came.
bool TakeCancelRequest(uint32_t timeoutMs);
