// Writes a medium as one cabinet file. The host build uses the GNOME cabinet library; the
// Windows build uses the cabinet support Windows carries.
#pragma once

#include <string>

#include "pack/tool/medium.h"

namespace packtool {

enum class Compression { kNone, kMszip };

// Writes every file of the medium into a new cabinet at `cabinet_path` (which exists and is
// overwritten). False with the reason on any failure.
bool WriteCabinet(const Medium& medium, Compression compression, const std::string& cabinet_path,
                  std::string* problem);

}  // namespace packtool
