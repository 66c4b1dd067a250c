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

  // Only for an offset a successful check has found inside the file.
  const unsigned char* Bytes(size_t offset) const { return data_ + offset; }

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
  // The file offset of `size` bytes at `rva`, all of them inside one section's data.
  bool Span(uint32_t rva, uint32_t size, size_t* offset) const {
    for (const SectionMap& s : sections_) {
      if (rva < s.virtualAddress) continue;
      uint32_t into = rva - s.virtualAddress;
      if (into >= s.rawSize || size > s.rawSize - into) continue;
      *offset = static_cast<size_t>(s.rawOffset) + into;
      return true;
    }
    return false;
  }
  const unsigned char* Bytes(size_t offset) const { return image_.Bytes(offset); }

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

// Bytes of template data read in all: a hostile file can point thousands of resources at one
// large template; far more than all the dialogs of any installer take.
constexpr uint32_t kMaxTemplateBytes = 16u << 20;
// Languages one dialog resource is carried in; far more than any installer has.
constexpr uint32_t kMaxLanguages = 64;

// The template last read, for a refusal: a name from the file is printed with its bytes
// outside printable ASCII as "?", so that it cannot send the terminal escape sequences.
std::string Described(const DialogTemplates& templates, bool named) {
  if (!named) return "the dialog template #" + std::to_string(templates.numbers.back());
  std::string name = templates.names.back();
  for (char& c : name)
    if (c < 0x20 || c > 0x7E) c = '?';
  return "the dialog template \"" + name + "\"";
}

// The controls of every language of one dialog resource, whose language directory is at
// `languages` (an RVA).
bool ReadLanguages(const AddressMap& map, uint32_t base, uint32_t languages,
                   const std::string& which, uint32_t* bytesLeft,
                   std::vector<DialogControl>* controls, std::string* problem) {
  uint16_t named, numbered;
  if (!map.U16(languages + 12, &named) || !map.U16(languages + 14, &numbered)) {
    *problem = "the languages of " + which + " lie outside the file";
    return false;
  }
  uint32_t count = static_cast<uint32_t>(named) + numbered;
  if (count > kMaxLanguages) {
    *problem = which + " is listed in more languages than any installer has";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t target, dataRva, dataSize;
    size_t offset;
    if (!map.U32(languages + kDirectoryHeaderSize + i * kDirectoryEntrySize + 4, &target) ||
        (target & kHighBit) || !map.U32(base + target, &dataRva) ||
        !map.U32(base + target + 4, &dataSize)) {
      *problem = "the data of " + which + " is not where its directory says";
      return false;
    }
    if (dataSize > *bytesLeft) {
      *problem = "its dialog templates take more than " + std::to_string(kMaxTemplateBytes >> 20) +
                 " MiB, far more than any installer's";
      return false;
    }
    *bytesLeft -= dataSize;
    if (!map.Span(dataRva, dataSize, &offset)) {
      *problem = which + " lies outside the file";
      return false;
    }
    std::string why;
    if (!ReadDialogControls(map.Bytes(offset), dataSize, controls, &why)) {
      *problem = which + " " + why;
      return false;
    }
  }
  return true;
}

// The names, numbers and controls of the directory of dialogs at `directory` (an RVA); `base`
// is the resource directory's own RVA, which every offset inside it is counted from.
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
  uint32_t bytesLeft = kMaxTemplateBytes;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t entry = directory + kDirectoryHeaderSize + i * kDirectoryEntrySize;
    uint32_t name, target;
    if (!map.U32(entry, &name) || !map.U32(entry + 4, &target)) {
      *problem = "its list of dialog resources runs past the end of the file";
      return false;
    }
    bool isNamed = (name & kHighBit) != 0;
    if (!isNamed) {
      templates->numbers.push_back(static_cast<uint16_t>(name & 0xFFFF));
    } else {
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
    std::string which = Described(*templates, isNamed);
    std::vector<std::vector<DialogControl>>& all =
        isNamed ? templates->nameControls : templates->numberControls;
    all.emplace_back();
    if (!(target & kHighBit)) {
      *problem = which + " is not a directory of languages";
      return false;
    }
    if (!ReadLanguages(map, base, base + (target & ~kHighBit), which, &bytesLeft, &all.back(),
                       problem))
      return false;
  }
  return true;
}

}  // namespace

bool DialogTemplates::HasNumber(int number) const {
  return ControlsOfNumber(number) != nullptr;
}

bool DialogTemplates::HasName(const std::string& name) const {
  return ControlsOfName(name) != nullptr;
}

namespace {

// The controls at `i`; none known when the lists were filled without them (names only).
const std::vector<DialogControl>* ControlsAt(const std::vector<std::vector<DialogControl>>& all,
                                             size_t i) {
  static const std::vector<DialogControl> kNone;
  return i < all.size() ? &all[i] : &kNone;
}

}  // namespace

const std::vector<DialogControl>* DialogTemplates::ControlsOfNumber(int number) const {
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] == number) return ControlsAt(numberControls, i);
  return nullptr;
}

const std::vector<DialogControl>* DialogTemplates::ControlsOfName(const std::string& name) const {
  std::string wanted = AsciiUpper(name);
  for (size_t i = 0; i < names.size(); ++i)
    if (AsciiUpper(names[i]) == wanted) return ControlsAt(nameControls, i);
  return nullptr;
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
