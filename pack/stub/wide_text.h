// Building paths and command lines in fixed buffers of UTF-16 units, without a C library.
#pragma once

#include <stddef.h>

namespace stub {

size_t WideLength(const wchar_t* text);

// A NUL-terminated text in a buffer of `capacity` units that never overflows: an append that
// does not fit marks it as failed and leaves it unchanged.
class WideBuffer {
 public:
  WideBuffer(wchar_t* units, size_t capacity) : units_(units), capacity_(capacity) {
    units_[0] = 0;
  }
  void Append(const wchar_t* text, size_t length);
  void Append(const wchar_t* text) { Append(text, WideLength(text)); }
  void Append(wchar_t unit) { Append(&unit, 1); }
  // Cuts the text back to `length` units (a length it had before).
  void Truncate(size_t length) {
    if (length < length_) length_ = length;
    units_[length_] = 0;
  }

  const wchar_t* text() const { return units_; }
  wchar_t* units() { return units_; }
  size_t length() const { return length_; }
  bool ok() const { return ok_; }

 private:
  wchar_t* units_;
  size_t capacity_;
  size_t length_ = 0;
  bool ok_ = true;
};

}  // namespace stub
