// The resources of a PE image: read from its resource directory, and written back as a new
// last section that the resource directory then points at (the old resource bytes stay in the
// file, unused). Reads images from anywhere: every offset is checked before use.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace packtool {

constexpr uint16_t kResourceIcon = 3;
constexpr uint16_t kResourceGroupIcon = 14;
constexpr uint16_t kResourceVersion = 16;
constexpr uint16_t kResourceManifest = 24;

// A resource type or name: a number, or a UTF-16 text.
struct ResourceId {
  bool named = false;
  uint16_t number = 0;
  std::u16string name;

  bool operator==(const ResourceId& other) const {
    return named == other.named && (named ? name == other.name : number == other.number);
  }
  bool operator<(const ResourceId& other) const;  // the directory's order: names, then numbers
};

struct Resource {
  ResourceId type;
  ResourceId name;
  uint16_t language = 0;
  uint32_t codepage = 0;
  std::string data;
};

// The image's resources (none when it has no resource directory). False with the reason when
// it is not a PE image or its resource directory cannot be read.
bool ReadResources(const std::string& image, std::vector<Resource>* resources,
                   std::string* problem);

// Puts `resources` into the image as a new last section and points the resource directory at
// it. False with the reason when the headers have no room for another section header.
bool ReplaceResources(std::string* image, const std::vector<Resource>& resources,
                      std::string* problem);

}  // namespace packtool
