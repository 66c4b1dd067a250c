#include "pack/entry_name.h"

namespace pack {
namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool IsForbidden(char16_t c) {
  if (c < 0x20) return true;
  for (char16_t bad : u":*?\"<>|") {
    if (bad && c == bad) return true;
  }
  return false;
}

char16_t Upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Whether the `length` units at `text` are `word`, ignoring ASCII case.
bool SameWord(const char16_t* text, size_t length, const char16_t* word) {
  size_t i = 0;
  for (; i < length; ++i) {
    if (!word[i] || Upper(text[i]) != word[i]) return false;
  }
  return word[i] == 0;
}

// Windows still opens a device for these names, whatever extension follows and with spaces
// before it. The superscript digits count as digits for COM and LPT.
bool IsDeviceName(const char16_t* component, size_t length) {
  size_t base = 0;
  while (base < length && component[base] != u'.') ++base;
  while (base > 0 && component[base - 1] == u' ') --base;
  static const char16_t* const kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  for (const char16_t* device : kDevices) {
    if (SameWord(component, base, device)) return true;
  }
  if (base != 4) return false;
  char16_t digit = component[3];
  bool isDigit =
      (digit >= u'0' && digit <= u'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
  return isDigit && (SameWord(component, 3, u"COM") || SameWord(component, 3, u"LPT"));
}

bool IsSafeComponent(const char16_t* component, size_t length) {
  if (length == 0) return false;
  char16_t last = component[length - 1];
  // Covers "." and ".." too: Windows would strip a trailing dot or space anyway.
  if (last == u'.' || last == u' ') return false;
  for (size_t i = 0; i < length; ++i) {
    if (IsForbidden(component[i])) return false;
  }
  return !IsDeviceName(component, length);
}

}  // namespace

bool IsSafeEntryName(const char16_t* name, size_t length) {
  if (length == 0) return false;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && !IsSeparator(name[i])) continue;
    if (!IsSafeComponent(name + start, i - start)) return false;
    start = i + 1;
  }
  return true;
}

}  // namespace pack
