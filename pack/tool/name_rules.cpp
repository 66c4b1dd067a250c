#include "pack/tool/name_rules.h"

#include <stdint.h>
#include <string.h>

namespace packtool {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the bytes are well-formed UTF-8 (a cabinet marks such names as UTF-8; a byte
// sequence that is not has no Windows name at all).
bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t more;
    uint32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices, whatever extension follows.
bool IsDeviceName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = Lower(c);
  static const char* const kDevices[] = {"con", "prn", "aux", "nul"};
  for (const char* device : kDevices) {
    if (stem == device) return true;
  }
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// The code point at `*at` of well-formed UTF-8 (checked before names are compared); moves past.
uint32_t NextCodePoint(const std::string& text, size_t* at) {
  unsigned char c = static_cast<unsigned char>(text[*at]);
  size_t more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  uint32_t code = more == 0 ? c : c & (0x3F >> more);
  for (size_t k = 1; k <= more && *at + k < text.size(); ++k) {
    code = (code << 6) | (static_cast<unsigned char>(text[*at + k]) & 0x3F);
  }
  *at += more + 1;
  return code;
}

// Lower case as Windows' file systems compare names, for the letters of the European scripts
// (Latin, Greek, Cyrillic); other scripts' letters compare as they are.
uint32_t FoldCase(uint32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  // Latin Extended-A: capitals at even code points, except in two runs where they are odd.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    bool odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return (c % 2 == 1) == odd_capitals ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

}  // namespace

bool IsPortableName(const std::string& name, std::string* reason) {
  if (name.empty()) {
    *reason = "an empty name";
    return false;
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) {
      *reason = "a control character in the name";
      return false;
    }
    if (strchr("<>:\"/\\|?*", c)) {
      *reason = std::string("the character ") + c + " cannot be in a Windows name";
      return false;
    }
  }
  if (name.back() == '.' || name.back() == ' ') {
    *reason = "Windows drops a dot or space at the end of a name";
    return false;
  }
  if (IsDeviceName(name)) {
    *reason = "the name of a Windows device";
    return false;
  }
  if (!IsUtf8(name)) {
    *reason = "the name is not UTF-8";
    return false;
  }
  return true;
}

bool SameWindowsName(const std::string& a, const std::string& b) {
  size_t i = 0, k = 0;
  while (i < a.size() && k < b.size()) {
    if (FoldCase(NextCodePoint(a, &i)) != FoldCase(NextCodePoint(b, &k))) return false;
  }
  return i == a.size() && k == b.size();
}

}  // namespace packtool
