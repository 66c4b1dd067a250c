// The files of a medium folder, named as the cabinet holds them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace packtool {

struct MediumFile {
  std::string source;  // the path on this system
  std::string name;    // relative to the medium, folders joined with backslashes
  uint64_t size = 0;
};

struct Medium {
  std::vector<MediumFile> files;  // in name order, so that the same medium packs the same way
  uint64_t total_size = 0;
};

// Every file under `folder`. False with the reason for a name a cabinet or Windows cannot
// hold, two names Windows would take for one, something that is not a readable file or a
// folder, or more than one cabinet holds. Empty folders are not kept (a cabinet holds files).
bool ReadMedium(const std::string& folder, Medium* medium, std::string* problem);

// The file named `name` (either separator, any ASCII case), or null.
const MediumFile* FindMediumFile(const Medium& medium, const std::string& name);

}  // namespace packtool
