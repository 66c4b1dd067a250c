// Packing a medium into setup.exe, from the options to the finished (and maybe signed) file.
#pragma once

#include <string>

#include "pack/tool/options.h"

namespace packtool {

// The stub to use: --stub, else tallow-stub.exe beside the program, else
// ../win32/tallow-stub.exe from there. "" with the reason when none is there.
std::string FindStub(const Options& options, std::string* problem);

// False with the reason (already complete for the user) on any failure. `warning` is set for
// what the user should know of a setup.exe that was made all the same.
bool Pack(const Options& options, std::string* warning, std::string* problem);

}  // namespace packtool
