// Which names of the medium's files and folders a cabinet and Windows can both hold.
#pragma once

#include <string>

namespace packtool {

// One name of a path (no separators), as UTF-8. False with the reason when Windows could not
// create it or a cabinet could not carry it.
bool IsPortableName(const std::string& name, std::string* reason);

// The names compared as Windows compares them in a folder (ASCII letters without case; names
// beyond ASCII as they are, since the stub's folder is made on the running system).
bool SameWindowsName(const std::string& a, const std::string& b);

}  // namespace packtool
