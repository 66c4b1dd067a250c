// How FindFirstFileA matches a search's last name against the names in a directory.
#pragma once

#include <string>

#include "platform/host/sandbox.h"

namespace host {
namespace internal {

// Whether a file name matches a pattern's "*" and "?" as FindFirstFileA matches, without regard
// to ASCII case. A "*" just before a "." stops at the name's final dot, and a "." at the end or
// before a wildcard also matches the end of a name that has no dot: "name.*" finds "name", "*."
// the names without an extension. Short (8.3) names are not made or matched.
bool MatchesPattern(const std::string& pattern, const char* name);

// The pattern a search for `full` matches with: its last name, with the final '.' the path
// dropped ("C:\dir\*." searches for "*.").
std::string SearchPattern(const FullPath& full);

}  // namespace internal
}  // namespace host
