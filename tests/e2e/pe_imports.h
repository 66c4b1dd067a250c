// The DLLs a Windows program names in its file, for checking what it loads at start.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// The DLL names of the import table and of the delay-load table of a 32-bit or 64-bit program
// image, as written in the file. False when `image` is not such an image or a table lies
// outside the file.
bool ReadImportedDlls(const std::string& image, std::vector<std::string>* names);

}  // namespace e2e
