// Opaque handle types the engine passes on without looking inside. Each points at a distinct
// incomplete type, so a window handed where a process or a semaphore is expected does not
// compile. Only platform/ turns them back into the system's own handles.
#pragma once

struct WindowObject;
struct ProcessObject;
struct SemaphoreObject;
struct FindObject;
struct FileObject;

// A window a section runs in the name of (HWND on Windows).
using WindowHandle = WindowObject*;
// A started process (a process HANDLE on Windows).
using ProcessHandle = ProcessObject*;
// A counting semaphore (a semaphore HANDLE on Windows).
using SemaphoreHandle = SemaphoreObject*;
// A directory search in progress (a FindFirstFileA handle on Windows).
using FindHandle = FindObject*;
// An open file (a file HANDLE on Windows).
using FileHandle = FileObject*;
