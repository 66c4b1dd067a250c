// The thread's message queue, as the engine sees it.
#pragma once

// The window a section runs in the name of (HWND on Windows); the engine only passes it on.
using WindowHandle = void*;

// Takes every pending message of the thread (PeekMessageA, no filter, PM_REMOVE), translates and
// dispatches it, and returns when the queue is empty. Never waits; a quit message ends nothing.
void PumpMessages();
