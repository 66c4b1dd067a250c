// setup.exe looks like the product: the installer's icons and version information replace the
// stub's, and the stub keeps everything else it carries (its manifest above all).
#pragma once

#include <string>
#include <vector>

#include "pack/tool/medium.h"
#include "pack/tool/pe_resources.h"

namespace packtool {

// Puts the installer's icon groups (with the icons they use) and version information into the
// stub's resources, in place of the stub's own. False when the installer carries neither, and
// the stub's resources are left as they are.
bool TakeInstallerLook(const std::vector<Resource>& installer, std::vector<Resource>* stub);

// Gives the stub image the icons and version information of the medium's installer when it
// carries them. A damaged installer only costs the look (`warning` says so); false with the
// reason when the stub's own resources cannot be read or rewritten.
bool CopyInstallerLook(const MediumFile& installer, std::string* stub_image, std::string* warning,
                       std::string* problem);

}  // namespace packtool
