// The few C library functions the compiler calls by itself (structure copies, zeroed arrays),
// for a program linked without any C library.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t size) {
  unsigned char* out = static_cast<unsigned char*>(to);
  const unsigned char* in = static_cast<const unsigned char*>(from);
  while (size--) *out++ = *in++;
  return to;
}

void* memset(void* to, int value, size_t size) {
  unsigned char* out = static_cast<unsigned char*>(to);
  while (size--) *out++ = static_cast<unsigned char>(value);
  return to;
}

size_t strlen(const char* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

}  // extern "C"
