// Global operator new and delete on the C runtime's heap. The standard library's versions throw
// std::bad_alloc, which links the whole exception machinery into the installer; without
// exceptions, running out of memory ends the process as TString does.
#include <stdlib.h>

#include <new>

void* operator new(size_t size) {
  void* block = malloc(size ? size : 1);
  if (!block) abort();
  return block;
}

void* operator new[](size_t size) {
  return operator new(size);
}

void operator delete(void* block) noexcept {
  free(block);
}
void operator delete[](void* block) noexcept {
  free(block);
}
void operator delete(void* block, size_t) noexcept {
  free(block);
}
void operator delete[](void* block, size_t) noexcept {
  free(block);
}

// A pure virtual call is a programming error; libstdc++'s handler would pull in its verbose
// terminate handler and the name demangler.
extern "C" void __cxa_pure_virtual() {
  abort();
}
