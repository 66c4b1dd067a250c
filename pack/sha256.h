// SHA-256 (FIPS 180-4), small and without the C library, so that the setup stub can check its
// payload with the same code the packer used to sum it.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace pack {

constexpr size_t kDigestSize = 32;

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, size_t size);
  // Ends the sum; the object must not be added to afterwards.
  void Finish(unsigned char digest[kDigestSize]);

 private:
  void Compress(const unsigned char block[64]);

  uint32_t state_[8];
  uint64_t total_ = 0;
  unsigned char block_[64];
  size_t used_ = 0;
};

}  // namespace pack
