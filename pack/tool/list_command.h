// tallow-pack --list: what a setup.exe holds, and whether it is whole.
#pragma once

#include <stdio.h>

#include <string>

namespace packtool {

// Prints the listing to `out`. False with the reason when the file cannot be read as a
// setup.exe, or when its digest does not match (the listing is printed first).
bool List(const std::string& path, FILE* out, std::string* problem);

}  // namespace packtool
