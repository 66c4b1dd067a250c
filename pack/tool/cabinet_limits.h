// What one cabinet can hold. The packer writes one folder (one compressed stream) per cabinet,
// so the folder's limits are the medium's.
#pragma once

#include <stdint.h>

namespace packtool {

// A folder counts its data blocks in 16 bits, and each block holds at most 32 KiB of the
// files: 65535 * 32768 bytes, which is also the largest file a cabinet holds.
constexpr uint64_t kMaxCabinetBytes = 65535ull * 32768ull;
// The file count of a cabinet is 16 bits.
constexpr uint32_t kMaxCabinetFiles = 65535;
// A name in a cabinet, with its folders, is at most 255 bytes (256 with its NUL).
constexpr uint32_t kMaxCabinetName = 255;

}  // namespace packtool
