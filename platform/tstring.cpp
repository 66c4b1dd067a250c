#include "platform/tstring.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Running out of memory is not something an installer can recover from mid-script; end the
// process in an orderly way instead of writing through a null pointer.
void* CheckedRealloc(void* block, size_t size) {
  void* result = realloc(block, size);
  if (!result) abort();
  return result;
}

}  // namespace

char TString::empty_[1];

TString::TString() : data_(empty_) {}

TString::TString(const char* text) : data_(empty_) {
  append(text);
}

TString::TString(const char* text, size_t length) : data_(empty_) {
  append(text, length);
}

TString::TString(const TString& other) : data_(empty_) {
  append(other);
}

TString::TString(TString&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
  other.data_ = empty_;
  other.size_ = other.capacity_ = 0;
}

TString& TString::operator=(const TString& other) {
  if (this != &other) assign(other.c_str(), other.size_);
  return *this;
}

TString& TString::operator=(TString&& other) noexcept {
  if (this != &other) {
    if (capacity_) free(data_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = empty_;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

TString& TString::operator=(const char* text) {
  if (!text) text = "";
  assign(text, strlen(text));
  return *this;
}

TString::~TString() {
  if (capacity_) free(data_);
}

char* TString::data() {
  reserve(size_);
  return data_;
}

void TString::reserve(size_t capacity) {
  if (capacity_ && capacity <= capacity_) return;
  size_t grown = capacity_ + capacity_ / 2;
  if (grown < capacity) grown = capacity;
  if (grown < 15) grown = 15;
  data_ = static_cast<char*>(CheckedRealloc(capacity_ ? data_ : nullptr, grown + 1));
  if (capacity_ == 0) data_[0] = '\0';
  capacity_ = grown;
}

void TString::clear() {
  size_ = 0;
  if (capacity_) data_[0] = '\0';
}

void TString::assign(const char* text, size_t length) {
  // `text` may point into this string; copy through a temporary in that case.
  if (capacity_ && text >= data_ && text <= data_ + size_) {
    TString copy(text, length);
    *this = static_cast<TString&&>(copy);
    return;
  }
  size_ = 0;
  append(text, length);
}

void TString::append(const char* text) {
  if (text) append(text, strlen(text));
}

void TString::append(const char* text, size_t length) {
  replace(size_, 0, text, length);
}

void TString::replace(size_t pos, size_t count, const char* text, size_t length) {
  if (pos > size_) pos = size_;
  if (count > size_ - pos) count = size_ - pos;
  if (capacity_ && text >= data_ && text <= data_ + size_) {
    TString copy(text, length);
    replace(pos, count, copy.c_str(), length);
    return;
  }
  size_t newSize = size_ - count + length;
  reserve(newSize);
  memmove(data_ + pos + length, data_ + pos + count, size_ - pos - count);
  if (length) memcpy(data_ + pos, text, length);
  size_ = newSize;
  data_[size_] = '\0';
}

void TString::truncate(size_t length) {
  if (length < size_) {
    size_ = length;
    data_[size_] = '\0';
  }
}

// memchr and memcpy rather than loops of our own: expanded texts run to tens of kilobytes and
// are searched after every substitution, and the C library's versions are many times faster.
size_t TString::find(char c, size_t from) const {
  if (from >= size_) return npos;
  const void* found = memchr(data_ + from, c, size_ - from);
  return found ? static_cast<size_t>(static_cast<const char*>(found) - data_) : npos;
}

size_t TString::rfind(char c) const {
  for (size_t i = size_; i > 0; --i)
    if (data_[i - 1] == c) return i - 1;
  return npos;
}

TString TString::substr(size_t pos, size_t count) const {
  if (pos > size_) pos = size_;
  if (count > size_ - pos) count = size_ - pos;
  return TString(c_str() + pos, count);
}

bool TString::operator==(const char* text) const {
  if (!text) text = "";
  return strlen(text) == size_ && memcmp(c_str(), text, size_) == 0;
}

bool TString::operator==(const TString& other) const {
  return other.size_ == size_ && memcmp(c_str(), other.c_str(), size_) == 0;
}

void AsciiLowerInPlace(char* text) {
  for (; *text; ++text) *text = AsciiLower(*text);
}

bool StartsWithNoCase(const char* text, const char* word, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char a = text[i], b = word[i];
    if (a == '\0' || (a != b && AsciiLower(a) != AsciiLower(b))) return false;
  }
  return true;
}

// Constructed before main and before any other global of this program that could fold a name.
const AsciiCaseTables kAsciiCase __attribute__((init_priority(101)));

AsciiCaseTables::AsciiCaseTables() {
  for (int c = 0; c < 256; ++c) {
    lower[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    upper[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
}

bool EqualsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
    if (*a == '\0') return true;
  }
}

void CopyTruncated(char* dest, size_t size, const char* source) {
  if (size == 0) return;
  // memchr stops at the first NUL, so a source shorter than the buffer is not read past its end.
  const void* end = memchr(source, '\0', size - 1);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - source) : size - 1;
  memmove(dest, source, length);
  dest[length] = '\0';
}

void FormatInt(char* out, int value) {
  char digits[12];
  int count = 0;
  unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *out++ = '-';
  while (count) *out++ = digits[--count];
  *out = '\0';
}
