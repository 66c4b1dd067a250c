// Signing a written setup.exe, and making sure it still checks itself afterwards.
#pragma once

#include <string>

#include "pack/tool/options.h"
#include "pack/tool/tool_files.h"

namespace packtool {

// Signs `setup` into `signed_setup` (made beside the output) with the options' certificate,
// key, password and timestamp server, then makes sure the stub still finds its trailer (right
// before the certificate table) and that the digest still holds. False with the reason.
bool SignSetup(const Options& options, const TemporaryFile& setup, TemporaryFile* signed_setup,
               std::string* problem);

}  // namespace packtool
