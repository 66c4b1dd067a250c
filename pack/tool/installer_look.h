// setup.exe looks like the product: the installer's icons and version information replace the
// stub's, and the stub keeps everything else it carries (its manifest above all).
#pragma once

#include <vector>

#include "pack/tool/pe_resources.h"

namespace packtool {

// Puts the installer's icon groups (with the icons they use) and version information into the
// stub's resources, in place of the stub's own. False when the installer carries neither, and
// the stub's resources are left as they are.
bool TakeInstallerLook(const std::vector<Resource>& installer, std::vector<Resource>* stub);

}  // namespace packtool
