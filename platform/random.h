// Random bytes, for names of files that no other program may foresee.
#pragma once

#include <stddef.h>

namespace sys {

// Fills `buffer` with the system's random numbers: RtlGenRandom (advapi32's SystemFunction036),
// looked up at run time since Windows before XP lacks it; there, the clock, the process and a
// counter stir them, which makes them hard to guess but not secret.
void RandomBytes(void* buffer, size_t size);

}  // namespace sys
