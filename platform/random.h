// Random bytes, for names of files that no other program may foresee.
#pragma once

#include <stddef.h>

namespace sys {

// Fills `buffer` with the system's random numbers: RtlGenRandom (advapi32's SystemFunction036),
// looked up at run time since Windows before XP lacks it; there, the clock, the process and a
// counter stir them, which makes them hard to guess but not secret.
void RandomBytes(void* buffer, size_t size);

// Random bytes as a name: two lower-case hexadecimal digits for each of `bytes` bytes (at most
// kMaxRandomNameBytes), then a NUL, into `out`.
constexpr size_t kMaxRandomNameBytes = 16;
inline void RandomHexName(char* out, size_t bytes) {
  unsigned char raw[kMaxRandomNameBytes];
  if (bytes > kMaxRandomNameBytes) bytes = kMaxRandomNameBytes;
  RandomBytes(raw, bytes);
  for (size_t i = 0; i < bytes; ++i) {
    out[2 * i] = "0123456789abcdef"[raw[i] >> 4];
    out[2 * i + 1] = "0123456789abcdef"[raw[i] & 15];
  }
  out[2 * bytes] = '\0';
}

}  // namespace sys
