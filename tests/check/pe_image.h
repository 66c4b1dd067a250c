// A small PE32+ image with a resource directory that holds the given dialog templates, made
// byte by byte for the tests of the checker's resource reader, and the bytes of the templates.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace check_test {

struct TemplateControl {
  uint32_t id;
  uint16_t classOrdinal;  // 0x80 button ... 0x85 combo box; 0: `className` is written instead
  std::string className;
  std::string title;        // "#N": the title is the ordinal N (an icon, say)
  uint16_t extraBytes = 0;  // creation data after the title
};

// A dialog template in the standard layout or the extended one. Its header holds a menu given
// by ordinal, a window class given by name, a caption and, with `font`, a font.
std::vector<unsigned char> TemplateBytes(bool extended, bool font,
                                         const std::vector<TemplateControl>& controls);

// The dialogs `names` and `numbers`; `templates` gives the bytes of some ("NAME" or "#N"), the
// others are templates without controls.
std::vector<unsigned char> MakeImage(
    const std::vector<std::string>& names, const std::vector<uint16_t>& numbers,
    const std::map<std::string, std::vector<unsigned char>>& templates = {});

}  // namespace check_test
