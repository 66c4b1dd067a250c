#include "check/pe_resources.h"

#include "script/section_runner.h"

namespace check {
namespace {

constexpr uint32_t kResourceTypeDialog = 5;
constexpr uint32_t kHighBit = 0x80000000u;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint32_t kResourceDirectoryIndex = 2;
// Every read maps an address through the section table and a damaged count would have the
// reader walk a huge list for each name: the bounds below keep the time and memory small for
// any file. Windows XP's loader takes no more sections than this; no installer has more.
constexpr uint16_t kMaxSections = 96;
// Far more dialog templates than any installer carries.
constexpr uint32_t kMaxDialogResources = 4096;
// The longest name a "resid" value can give; a longer template name is never looked up.
constexpr uint16_t kMaxLookedUpName = kEntryValueSize - 1;

class Image {
 public:
  Image(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  bool U16(size_t offset, uint16_t* value) const {
    if (offset > size_ || size_ - offset < 2) return false;
    *value = static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
    return true;
  }
  bool U32(size_t offset, uint32_t* value) const {
    if (offset > size_ || size_ - offset < 4) return false;
    *value = static_cast<uint32_t>(data_[offset]) | static_cast<uint32_t>(data_[offset + 1]) << 8 |
             static_cast<uint32_t>(data_[offset + 2]) << 16 |
             static_cast<uint32_t>(data_[offset + 3]) << 24;
    return true;
  }

 private:
  const unsigned char* data_;
  size_t size_;
};

struct SectionMap {
  uint32_t virtualAddress;
  uint32_t virtualSize;
  uint32_t rawSize;
  uint32_t rawOffset;
};

// Addresses inside the loaded image (RVAs) as offsets into the file.
class AddressMap {
 public:
  explicit AddressMap(const Image& image) : image_(image) {}
  void Add(const SectionMap& section) { sections_.push_back(section); }

  bool Offset(uint32_t rva, size_t* offset) const {
    for (const SectionMap& s : sections_) {
      if (rva < s.virtualAddress) continue;
      uint32_t into = rva - s.virtualAddress;
      if (into >= s.rawSize) continue;  // not backed by the file (or outside this section)
      *offset = static_cast<size_t>(s.rawOffset) + into;
      return true;
    }
    return false;
  }
  bool U16(uint32_t rva, uint16_t* value) const {
    size_t offset;
    return Offset(rva, &offset) && image_.U16(offset, value);
  }
  bool U32(uint32_t rva, uint32_t* value) const {
    size_t offset;
    return Offset(rva, &offset) && image_.U32(offset, value);
  }

 private:
  const Image& image_;
  std::vector<SectionMap> sections_;
};

std::string AsciiUpper(const std::string& text) {
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// The names and numbers of the directory of dialogs at `directory` (an RVA); `base` is the
// resource directory's own RVA, which every offset inside it is counted from.
bool ReadDialogDirectory(const AddressMap& map, uint32_t base, uint32_t directory,
                         DialogTemplates* templates, std::string* problem) {
  uint16_t named, numbered;
  if (!map.U16(directory + 12, &named) || !map.U16(directory + 14, &numbered)) {
    *problem = "the directory of its dialog resources lies outside the file";
    return false;
  }
  uint32_t count = static_cast<uint32_t>(named) + numbered;
  if (count > kMaxDialogResources) {
    *problem = "it lists more dialog resources than any installer has";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t entry = directory + kDirectoryHeaderSize + i * kDirectoryEntrySize;
    uint32_t name;
    if (!map.U32(entry, &name)) {
      *problem = "its list of dialog resources runs past the end of the file";
      return false;
    }
    if (!(name & kHighBit)) {
      templates->numbers.push_back(static_cast<uint16_t>(name & 0xFFFF));
      continue;
    }
    uint32_t at = base + (name & ~kHighBit);
    uint16_t length;
    if (!map.U16(at, &length)) {
      *problem = "the name of a dialog resource lies outside the file";
      return false;
    }
    if (length > kMaxLookedUpName) continue;
    std::string text;
    for (uint16_t k = 0; k < length; ++k) {
      uint16_t unit;
      if (!map.U16(at + 2 + 2u * k, &unit)) {
        *problem = "the name of a dialog resource runs past the end of the file";
        return false;
      }
      text += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    templates->names.push_back(text);
  }
  return true;
}

}  // namespace

bool DialogTemplates::HasNumber(int number) const {
  for (uint16_t n : numbers)
    if (n == number) return true;
  return false;
}

bool DialogTemplates::HasName(const std::string& name) const {
  std::string wanted = AsciiUpper(name);
  for (const std::string& n : names)
    if (AsciiUpper(n) == wanted) return true;
  return false;
}

bool ReadDialogTemplates(const unsigned char* data, size_t size, DialogTemplates* templates,
                         std::string* problem) {
  *templates = DialogTemplates();
  Image image(data, size);
  uint16_t mz;
  uint32_t pe, signature;
  if (!image.U16(0, &mz) || mz != 0x5A4D || !image.U32(0x3C, &pe)) {
    *problem = "not an executable (no MZ header)";
    return false;
  }
  if (!image.U32(pe, &signature) || signature != 0x00004550) {
    *problem = "not a PE executable (no PE signature)";
    return false;
  }
  uint16_t sectionCount, optionalSize, magic;
  size_t optional = static_cast<size_t>(pe) + 24;
  if (!image.U16(pe + 6, &sectionCount) || !image.U16(pe + 20, &optionalSize) ||
      !image.U16(optional, &magic)) {
    *problem = "its PE header is cut short";
    return false;
  }
  size_t directories;
  size_t countAt;
  if (magic == 0x10B) {
    countAt = optional + 92;
    directories = optional + 96;
  } else if (magic == 0x20B) {
    countAt = optional + 108;
    directories = optional + 112;
  } else {
    *problem = "its optional header is neither PE32 nor PE32+";
    return false;
  }
  uint32_t directoryCount, resourceRva = 0, resourceSize = 0;
  if (!image.U32(countAt, &directoryCount)) {
    *problem = "its optional header is cut short";
    return false;
  }
  size_t resourceEntry = directories + kResourceDirectoryIndex * 8;
  if (directoryCount > kResourceDirectoryIndex && resourceEntry + 8 <= optional + optionalSize) {
    if (!image.U32(resourceEntry, &resourceRva) || !image.U32(resourceEntry + 4, &resourceSize)) {
      *problem = "its optional header is cut short";
      return false;
    }
  }
  if (resourceRva == 0 || resourceSize == 0) return true;  // no resources at all

  if (sectionCount > kMaxSections) {
    *problem = "it has more than " + std::to_string(kMaxSections) + " sections";
    return false;
  }
  AddressMap map(image);
  size_t sections = optional + optionalSize;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    size_t at = sections + i * kSectionHeaderSize;
    SectionMap s;
    if (!image.U32(at + 8, &s.virtualSize) || !image.U32(at + 12, &s.virtualAddress) ||
        !image.U32(at + 16, &s.rawSize) || !image.U32(at + 20, &s.rawOffset)) {
      *problem = "its section table runs past the end of the file";
      return false;
    }
    if (s.virtualSize != 0 && s.virtualSize < s.rawSize) s.rawSize = s.virtualSize;
    if (s.rawOffset > size) continue;
    if (s.rawSize > size - s.rawOffset) s.rawSize = static_cast<uint32_t>(size - s.rawOffset);
    map.Add(s);
  }

  uint16_t named, numbered;
  if (!map.U16(resourceRva + 12, &named) || !map.U16(resourceRva + 14, &numbered)) {
    *problem = "its resource directory lies outside the file";
    return false;
  }
  uint32_t count = static_cast<uint32_t>(named) + numbered;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t entry = resourceRva + kDirectoryHeaderSize + i * kDirectoryEntrySize;
    uint32_t type, target;
    if (!map.U32(entry, &type) || !map.U32(entry + 4, &target)) {
      *problem = "its resource directory runs past the end of the file";
      return false;
    }
    if (type != kResourceTypeDialog) continue;
    if (!(target & kHighBit)) {
      *problem = "its dialog resources are not a directory";
      return false;
    }
    return ReadDialogDirectory(map, resourceRva, resourceRva + (target & ~kHighBit), templates,
                               problem);
  }
  return true;
}

}  // namespace check
