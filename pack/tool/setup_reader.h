// Reads back a setup.exe: where its parts lie, whether its digest holds, what it runs and what
// its cabinet holds.
#pragma once

#include <stdint.h>

#include <string>

#include "pack/payload_format.h"
#include "pack/tool/cabinet_directory.h"

namespace packtool {

struct SetupInfo {
  uint64_t file_size = 0;
  pack::SignedFields signed_fields;
  uint32_t trailer_at = 0;
  pack::Trailer trailer;
  bool whole = false;  // the digest matches
  std::string installer;
  std::string arguments;
  CabinetDirectory cabinet;
};

// False with the reason when the file is not a setup.exe whose parts can be found. A file whose
// parts are found but whose digest does not match gives true with whole == false.
bool ReadSetup(const std::string& path, SetupInfo* info, std::string* problem);

}  // namespace packtool
