// The cancel signal: a semaphore (HANDLE on Windows) released by a dialog's system-menu close and
// taken by the wait commands. Created by the program entry, closed when the application ends.
#pragma once

extern void* CancelSemaphore;
