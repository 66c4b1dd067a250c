/*
 * Carries icons and version information from one executable image to another by way of parsed
 * resource lists. CopyInstallerLook reads the installer and the resources of both images,
 * TakeInstallerLook edits the stub's list in memory, and ReplaceResources writes the edited list
 * back into the stub image. An installer with nothing usable leaves the stub image as it was and
 * still counts as success, while trouble with the stub's own resources is a failure.
 */
#include "pack/tool/installer_look.h"

#include <algorithm>

#include "pack/tool/tool_files.h"

namespace packtool {
namespace {

bool IsType(const Resource& resource, uint16_t type) {
  return !resource.type.named && resource.type.number == type;
}

bool Carries(const std::vector<Resource>& resources, uint16_t type) {
  return std::any_of(resources.begin(), resources.end(),
                     [type](const Resource& r) { return IsType(r, type); });
}

void RemoveType(std::vector<Resource>* resources, uint16_t type) {
  resources->erase(std::remove_if(resources->begin(), resources->end(),
                                  [type](const Resource& r) { return IsType(r, type); }),
                   resources->end());
}

// The icon numbers an icon group names: a 6-byte header whose last word is the count, then
// 14-byte entries ending with the icon's number.
std::vector<uint16_t> IconsOfGroup(const std::string& group) {
  std::vector<uint16_t> icons;
  auto word = [&group](size_t at) {
    return uint16_t(static_cast<unsigned char>(group[at]) |
                    static_cast<unsigned char>(group[at + 1]) << 8);
  };
  if (group.size() < 6) return icons;
  uint16_t count = word(4);
  // The count is believed only as far as whole entries are present: a group of 34 bytes claiming 3
  // icons yields the words at 18 and 32, then stops because a third entry would need 48 bytes.
  for (size_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
    icons.push_back(word(6 + 14 * i + 12));
  }
  return icons;
}

// Installers are small; a larger file named as the installer is not read for its icon.
constexpr uint64_t kMostInstallerRead = 64u << 20;

}  // namespace

bool TakeInstallerLook(const std::vector<Resource>& installer, std::vector<Resource>* stub) {
  bool icons = Carries(installer, kResourceGroupIcon);
  bool version = Carries(installer, kResourceVersion);
  if (icons) {
    // The stub's icons go out together with its groups, since a leftover icon could have the same
    // number as a copied one.
    RemoveType(stub, kResourceGroupIcon);
    RemoveType(stub, kResourceIcon);
    std::vector<uint16_t> used;
    for (const Resource& r : installer) {
      if (!IsType(r, kResourceGroupIcon)) continue;
      stub->push_back(r);
      for (uint16_t icon : IconsOfGroup(r.data)) used.push_back(icon);
    }
    for (const Resource& r : installer) {
      // An icon that no copied group refers to is left behind. If a used number occurs in several
      // languages, each of them is copied.
      if (IsType(r, kResourceIcon) && !r.name.named &&
          std::find(used.begin(), used.end(), r.name.number) != used.end()) {
        stub->push_back(r);
      }
    }
  }
  if (version) {
    RemoveType(stub, kResourceVersion);
    for (const Resource& r : installer) {
      if (IsType(r, kResourceVersion)) stub->push_back(r);
    }
  }
  return icons || version;
}

bool CopyInstallerLook(const MediumFile& installer, std::string* stub_image, std::string* warning,
                       std::string* problem) {
  std::string image;
  std::string reason;
  // A script named as the installer, for example, has no look to copy, so this ends quietly
  // without even a warning.
  if (installer.size > kMostInstallerRead || !ReadWholeFile(installer.source, &image, &reason) ||
      image.compare(0, 2, "MZ") != 0) {
    return true;
  }
  std::vector<Resource> from_installer;
  if (!ReadResources(image, &from_installer, &reason)) {
    *warning = "the installer's icon and version information are not copied: " + reason;
    return true;
  }
  std::vector<Resource> resources;
  if (!ReadResources(*stub_image, &resources, &reason)) {
    *problem = "cannot read the stub's resources: " + reason;
    return false;
  }
  // With nothing taken over, the image is not rewritten and stays the same byte for byte.
  if (!TakeInstallerLook(from_installer, &resources)) return true;
  if (!ReplaceResources(stub_image, resources, &reason)) {
    *problem = "cannot give the stub the installer's icon and version information: " + reason;
    return false;
  }
  return true;
}

}  // namespace packtool
