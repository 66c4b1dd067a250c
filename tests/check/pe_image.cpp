#include "pe_image.h"

#include <string.h>

namespace check_test {
namespace {

constexpr uint32_t kSectionRva = 0x1000;
constexpr uint32_t kSectionFileOffset = 0x200;
constexpr uint32_t kHighBit = 0x80000000u;

void Put16(std::vector<unsigned char>& image, size_t at, uint32_t value) {
  if (image.size() < at + 2) image.resize(at + 2);
  image[at] = value & 0xFF;
  image[at + 1] = (value >> 8) & 0xFF;
}

void Put32(std::vector<unsigned char>& image, size_t at, uint32_t value) {
  Put16(image, at, value & 0xFFFF);
  Put16(image, at + 2, value >> 16);
}

}  // namespace

std::vector<unsigned char> MakeImage(const std::vector<std::string>& names,
                                     const std::vector<uint16_t>& numbers) {
  // The resource section: root directory (one type, RT_DIALOG 5), the dialog directory with
  // its entries (names first, as resource compilers write them), then the name strings.
  std::vector<unsigned char> rsrc;
  Put16(rsrc, 14, 1);
  Put32(rsrc, 16, 5);
  Put32(rsrc, 20, kHighBit | 24);
  const uint32_t dialogs = 24;
  Put16(rsrc, dialogs + 12, static_cast<uint32_t>(names.size()));
  Put16(rsrc, dialogs + 14, static_cast<uint32_t>(numbers.size()));
  uint32_t entry = dialogs + 16;
  uint32_t strings = entry + 8 * static_cast<uint32_t>(names.size() + numbers.size());
  for (const std::string& name : names) {
    Put32(rsrc, entry, kHighBit | strings);
    Put32(rsrc, entry + 4, kHighBit);  // the language level, which the reader does not enter
    entry += 8;
    Put16(rsrc, strings, static_cast<uint32_t>(name.size()));
    for (size_t i = 0; i < name.size(); ++i)
      Put16(rsrc, strings + 2 + 2 * i, static_cast<unsigned char>(name[i]));
    strings += 2 + 2 * static_cast<uint32_t>(name.size());
  }
  for (uint16_t number : numbers) {
    Put32(rsrc, entry, number);
    Put32(rsrc, entry + 4, kHighBit);
    entry += 8;
  }
  rsrc.resize(rsrc.size() + 16);

  std::vector<unsigned char> image(kSectionFileOffset);
  image[0] = 'M';
  image[1] = 'Z';
  const uint32_t pe = 0x40;
  Put32(image, 0x3C, pe);
  memcpy(&image[pe], "PE\0\0", 4);
  Put16(image, pe + 4, 0x8664);
  Put16(image, pe + 6, 1);      // one section
  Put16(image, pe + 20, 0xF0);  // PE32+ optional header with 16 directories
  const uint32_t optional = pe + 24;
  Put16(image, optional, 0x20B);
  Put32(image, optional + 108, 16);
  Put32(image, optional + 112 + 2 * 8, kSectionRva);
  Put32(image, optional + 112 + 2 * 8 + 4, static_cast<uint32_t>(rsrc.size()));
  const uint32_t section = optional + 0xF0;
  memcpy(&image[section], ".rsrc", 5);
  Put32(image, section + 8, static_cast<uint32_t>(rsrc.size()));
  Put32(image, section + 12, kSectionRva);
  Put32(image, section + 16, static_cast<uint32_t>(rsrc.size()));
  Put32(image, section + 20, kSectionFileOffset);
  image.insert(image.end(), rsrc.begin(), rsrc.end());
  return image;
}

}  // namespace check_test
