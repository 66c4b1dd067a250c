// Writes a setup.exe: the stub's image, the medium's cabinet, the command block and the trailer
// with the digest (pack/payload_format.h).
#pragma once

#include <string>

#include "pack/tool/cabinet_writer.h"
#include "pack/tool/medium.h"
#include "pack/tool/tool_files.h"

namespace packtool {

struct SetupContents {
  std::string stub_image;  // the stub as it goes into setup.exe (resources already merged)
  std::string installer;   // the installer's name in the cabinet
  std::string arguments;   // put before the arguments setup.exe is given
  Compression compression = Compression::kMszip;
};

// The command block: "installer\0arguments\0", padded with NULs so that, beginning at file
// offset `starts_at`, it ends on a multiple of 8.
std::string CommandBlock(const std::string& installer, const std::string& arguments,
                         uint64_t starts_at);

// Writes the whole setup.exe into `setup` (made beside the output, which it becomes once all is
// done) and closes it. The cabinet is written first into a temporary file of its own beside
// it. False with the reason on any failure.
bool WriteSetup(const Medium& medium, const SetupContents& contents, TemporaryFile* setup,
                std::string* problem);

}  // namespace packtool
