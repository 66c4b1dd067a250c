#include "pe_image.h"

#include <string.h>

#include <algorithm>

namespace check_test {
namespace {

constexpr uint32_t kSectionRva = 0x1000;
constexpr uint32_t kSectionFileOffset = 0x200;
constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint32_t kSetFont = 0x40;

void Put16(std::vector<unsigned char>& image, size_t at, uint32_t value) {
  if (image.size() < at + 2) image.resize(at + 2);
  image[at] = value & 0xFF;
  image[at + 1] = (value >> 8) & 0xFF;
}

void Put32(std::vector<unsigned char>& image, size_t at, uint32_t value) {
  Put16(image, at, value & 0xFFFF);
  Put16(image, at + 2, value >> 16);
}

void Append16(std::vector<unsigned char>& bytes, uint32_t value) {
  Put16(bytes, bytes.size(), value);
}

void Append32(std::vector<unsigned char>& bytes, uint32_t value) {
  Put32(bytes, bytes.size(), value);
}

void AppendString(std::vector<unsigned char>& bytes, const std::string& text) {
  for (char c : text) Append16(bytes, static_cast<unsigned char>(c));
  Append16(bytes, 0);
}

void Align(std::vector<unsigned char>& bytes, size_t unit) {
  while (bytes.size() % unit) bytes.push_back(0);
}

}  // namespace

std::vector<unsigned char> TemplateBytes(bool extended, bool font,
                                         const std::vector<TemplateControl>& controls) {
  std::vector<unsigned char> bytes;
  uint32_t style = 0x80C80000u | (font ? kSetFont : 0);  // popup, caption, system menu
  if (extended) {
    Append16(bytes, 1);
    Append16(bytes, 0xFFFF);
    Append32(bytes, 0);  // help identifier
    Append32(bytes, 0);  // extended style
    Append32(bytes, style);
  } else {
    Append32(bytes, style);
    Append32(bytes, 0);
  }
  Append16(bytes, static_cast<uint32_t>(controls.size()));
  for (int i = 0; i < 4; ++i) Append16(bytes, 10 * i);
  Append16(bytes, 0xFFFF);  // the menu, by ordinal
  Append16(bytes, 7);
  AppendString(bytes, "SetupPage");  // the window class, by name
  AppendString(bytes, "Setup");
  if (font) {
    Append16(bytes, 8);
    if (extended) {
      Append16(bytes, 400);
      bytes.push_back(0);  // italic
      bytes.push_back(1);  // character set
    }
    AppendString(bytes, "MS Shell Dlg");
  }
  for (const TemplateControl& control : controls) {
    Align(bytes, 4);
    if (extended) {
      Append32(bytes, 0);           // help identifier
      Append32(bytes, 0);           // extended style
      Append32(bytes, 0x50000000);  // child, visible
    } else {
      Append32(bytes, 0x50000000);
      Append32(bytes, 0);
    }
    for (int i = 0; i < 4; ++i) Append16(bytes, 5 + i);
    if (extended)
      Append32(bytes, control.id);
    else
      Append16(bytes, control.id);
    if (control.classOrdinal) {
      Append16(bytes, 0xFFFF);
      Append16(bytes, control.classOrdinal);
    } else {
      AppendString(bytes, control.className);
    }
    if (!control.title.empty() && control.title[0] == '#') {
      Append16(bytes, 0xFFFF);
      Append16(bytes, static_cast<uint32_t>(std::stoi(control.title.substr(1))));
    } else {
      AppendString(bytes, control.title);
    }
    // The standard layout counts the count word too.
    uint16_t extra = control.extraBytes;
    Append16(bytes, extended || extra == 0 ? extra : extra + 2u);
    for (uint16_t k = 0; k < extra; ++k) bytes.push_back(0xEE);
  }
  return bytes;
}

std::vector<unsigned char> MakeImage(
    const std::vector<std::string>& names, const std::vector<uint16_t>& numbers,
    const std::map<std::string, std::vector<unsigned char>>& templates) {
  std::vector<std::string> keys = names;
  for (uint16_t number : numbers) keys.push_back("#" + std::to_string(number));
  const uint32_t count = static_cast<uint32_t>(keys.size());

  // The resource section: the root directory (one type, RT_DIALOG 5), the dialog directory with
  // its entries (names first, as resource compilers write them), the name strings, a directory
  // of one language per dialog, the data entries, and the templates' bytes.
  std::vector<unsigned char> rsrc;
  Put16(rsrc, 14, 1);
  Put32(rsrc, 16, 5);
  Put32(rsrc, 20, kHighBit | 24);
  const uint32_t dialogs = 24;
  Put16(rsrc, dialogs + 12, static_cast<uint32_t>(names.size()));
  Put16(rsrc, dialogs + 14, static_cast<uint32_t>(numbers.size()));
  uint32_t strings = dialogs + 16 + 8 * count;
  std::vector<uint32_t> nameOffsets;
  for (const std::string& name : names) {
    nameOffsets.push_back(strings);
    Put16(rsrc, strings, static_cast<uint32_t>(name.size()));
    for (size_t i = 0; i < name.size(); ++i)
      Put16(rsrc, strings + 2 + 2 * i, static_cast<unsigned char>(name[i]));
    strings += 2 + 2 * static_cast<uint32_t>(name.size());
  }
  const uint32_t languages = (strings + 3) & ~3u;
  const uint32_t dataEntries = languages + 24 * count;
  uint32_t data = dataEntries + 16 * count;
  const std::vector<unsigned char> empty = TemplateBytes(false, false, {});
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t entry = dialogs + 16 + 8 * i;
    Put32(rsrc, entry, i < names.size() ? kHighBit | nameOffsets[i] : numbers[i - names.size()]);
    uint32_t language = languages + 24 * i;
    Put32(rsrc, entry + 4, kHighBit | language);
    Put16(rsrc, language + 14, 1);
    Put32(rsrc, language + 16, 0x409);
    uint32_t dataEntry = dataEntries + 16 * i;
    Put32(rsrc, language + 20, dataEntry);
    auto given = templates.find(keys[i]);
    const std::vector<unsigned char>& bytes = given == templates.end() ? empty : given->second;
    Put32(rsrc, dataEntry, kSectionRva + data);
    Put32(rsrc, dataEntry + 4, static_cast<uint32_t>(bytes.size()));
    rsrc.resize(data + bytes.size());
    std::copy(bytes.begin(), bytes.end(), rsrc.begin() + data);
    data = (data + static_cast<uint32_t>(bytes.size()) + 3) & ~3u;
  }
  rsrc.resize(data + 16);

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
