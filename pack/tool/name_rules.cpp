/*
 * Decides whether a single name can exist on Windows and be stored in a cabinet, and whether two
 * names are the same there. IsPortableName runs its checks from the cheapest to the full UTF-8
 * decoding and reports the first one that fails. Case is folded for ASCII letters alone, without
 * the locale, so the answers do not depend on the machine that packs.
 */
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
    // The last byte of the sequence is at i + more, which must still be inside the text; a lone C3
    // at the end fails here.
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs this many further bytes, indexed by their number. C0 AF decodes
    // to 0x2F, which is below 0x80, so this overlong form is refused, as are surrogates.
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices, whatever extension follows.
bool IsDeviceName(const std::string& name) {
  // The stem ends at the first dot and loses its trailing spaces, so "Nul .tar.gz" becomes "nul"
  // and is caught, while "com10" is five characters long and passes.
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

}  // namespace

bool IsPortableName(const std::string& name, std::string* reason) {
  if (name.empty()) {
    *reason = "an empty name";
    return false;
  }
  for (char c : name) {
    // This has to come before strchr, which would match a zero byte against the end of its list.
    if (static_cast<unsigned char>(c) < 0x20) {
      *reason = "a control character in the name";
      return false;
    }
    if (strchr("<>:\"/\\|?*", c)) {
      *reason = std::string("the character ") + c + " cannot be in a Windows name";
      return false;
    }
  }
  // The names "." and ".." are refused here as well.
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
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace packtool
