// The list of files a cabinet holds, read from its header and file entries (nothing is
// unpacked), for tallow-pack --list on any platform.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace packtool {

struct CabinetEntry {
  std::string name;
  uint32_t size = 0;
};

struct CabinetDirectory {
  std::vector<CabinetEntry> files;
  uint16_t folders = 0;
  uint16_t compression = 0;  // the first folder's: 0 none, 1 MSZIP, 2 Quantum, 3 LZX
};

// Reads the directory of the cabinet of `size` bytes at `offset` in `file`. False with the
// reason when it is not a cabinet or an entry lies outside it.
bool ReadCabinetDirectory(FILE* file, uint64_t offset, uint32_t size, CabinetDirectory* directory,
                          std::string* problem);

const char* CompressionName(uint16_t compression);

}  // namespace packtool
