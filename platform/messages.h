// The thread's message queue, as the engine sees it.
#pragma once

#include "platform/handles.h"

// Takes every pending message of the thread (PeekMessageA, no filter, PM_REMOVE), translates and
// dispatches it, and returns when the queue is empty. Never waits; a quit message ends nothing.
void PumpMessages();
