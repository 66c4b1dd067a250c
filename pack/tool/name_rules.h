// Which names of the medium's files and folders a cabinet and Windows can both hold.
#pragma once

#include <string>

namespace packtool {

// One name of a path (no separators), as UTF-8. False with the reason when Windows could not
// create it or a cabinet could not carry it.
bool IsPortableName(const std::string& name, std::string* reason);

// Whether Windows would take the two names (well-formed UTF-8) for one: letter case does not
// count, for the letters of the Latin, Greek and Cyrillic scripts.
bool SameWindowsName(const std::string& a, const std::string& b);

}  // namespace packtool
