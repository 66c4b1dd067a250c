// CRC-32 as zip computes it: the journal's check of a record line and of a file it installed.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace sys {

// Continues `crc` (0 to start) over `size` bytes.
uint32_t Crc32(uint32_t crc, const void* bytes, size_t size);

}  // namespace sys
