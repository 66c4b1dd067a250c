/*
 * Thin wrappers over the process heap; Allocate leaves the bytes uninitialised.
 */
#include "pack/stub/memory.h"

#include <windows.h>

namespace stub {

void* Allocate(size_t size) {
  return HeapAlloc(GetProcessHeap(), 0, size);
}

void Release(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace stub
