// What a Windows program's file says about how it loads: the DLLs it names and the hardening
// flags and tables of its headers.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace e2e {

// The DLL names of the import table and of the delay-load table of a 32-bit or 64-bit program
// image, as written in the file. False when `image` is not such an image or a table lies
// outside the file.
bool ReadImportedDlls(const std::string& image, std::vector<std::string>* names);

struct ImageLoadFacts {
  uint16_t dllCharacteristics = 0;
  uint32_t fileAlignment = 0;
  // The size of the base relocation directory: without it the image loads at its preferred
  // address only, whatever DYNAMIC_BASE says.
  uint32_t relocationsSize = 0;
  // A section named ".reloc" holds the directory (Windows 9x looks for that section).
  bool relocationSection = false;
};

// The load facts of a 32-bit or 64-bit program image; false when `image` is not one.
bool ReadImageLoadFacts(const std::string& image, ImageLoadFacts* facts);

}  // namespace e2e
