/*
 * Measures and appends UTF-16 text in fixed buffers.
 */
#include "pack/stub/wide_text.h"

namespace stub {

size_t WideLength(const wchar_t* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

void WideBuffer::Append(const wchar_t* text, size_t length) {
  // Needing strictly less room keeps a unit for the NUL: with 250 of 260 used, 9 more fit.
  if (!ok_ || length >= capacity_ - length_) {
    ok_ = false;
    return;
  }
  for (size_t i = 0; i < length; ++i) units_[length_ + i] = text[i];
  length_ += length;
  units_[length_] = 0;
}

}  // namespace stub
