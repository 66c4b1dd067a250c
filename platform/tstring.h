// TString: the growable text used inside the engine.
//
// The installer is built without the C++ standard library's containers (they drag the
// exception machinery into a stub that must stay small), so the engine keeps its texts in
// this class and copies them into fixed-size buffers only at platform calls.
#pragma once

#include <stddef.h>

class TString {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // Out of line on purpose: a global text is then made at start-up, and takes no room in the
  // installer's file as initialised data would.
  TString();
  TString(const char* text);  // NOLINT: implicit on purpose, texts come from C strings
  TString(const char* text, size_t length);
  TString(const TString& other);
  TString(TString&& other) noexcept;
  TString& operator=(const TString& other);
  TString& operator=(TString&& other) noexcept;
  TString& operator=(const char* text);
  ~TString();

  // Never null: an empty text that owns nothing points at one shared NUL, which keeps every use
  // of a text a plain load (the installer has hundreds).
  const char* c_str() const { return data_; }
  // Writable characters; valid up to size() (the terminating NUL is at size()).
  char* data();
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](size_t index) const { return data_[index]; }

  void clear();
  void assign(const char* text, size_t length);
  void append(const char* text);
  void append(const char* text, size_t length);
  void append(const TString& text) { append(text.data_ ? text.data_ : "", text.size_); }
  void append(char c) { append(&c, 1); }
  // Replaces `count` characters at `pos` by `length` characters of `text`.
  void replace(size_t pos, size_t count, const char* text, size_t length);
  void erase(size_t pos, size_t count) { replace(pos, count, "", 0); }
  void insert(size_t pos, const char* text, size_t length) { replace(pos, 0, text, length); }
  // Cuts the text to `length` characters (no effect when it is shorter).
  void truncate(size_t length);

  size_t find(char c, size_t from = 0) const;
  size_t rfind(char c) const;
  TString substr(size_t pos, size_t count = npos) const;

  bool operator==(const char* text) const;
  bool operator==(const TString& other) const;
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator!=(const TString& other) const { return !(*this == other); }

  // Room for `capacity` characters, so that a text built piece by piece is allocated once.
  void reserve(size_t capacity);

 private:
  static char empty_[1];
  // Owned (and freed) only while capacity_ is not 0.
  char* data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// ASCII-only case helpers: the installer's text is 8-bit ANSI and only A-Z/a-z change case.
// Looked up in a table rather than tested: every entry, name and path is folded letter by
// letter, and a load has neither branches to mispredict nor comparisons for a fuzzer to trace.
// The table is filled when the program starts (a global constructor, before anything reads
// it): as a constant it took half a kilobyte of the installer's file.
struct AsciiCaseTables {
  AsciiCaseTables();
  unsigned char lower[256];
  unsigned char upper[256];
};
extern const AsciiCaseTables kAsciiCase;
inline char AsciiLower(char c) {
  return static_cast<char>(kAsciiCase.lower[static_cast<unsigned char>(c)]);
}
inline char AsciiUpper(char c) {
  return static_cast<char>(kAsciiCase.upper[static_cast<unsigned char>(c)]);
}
void AsciiLowerInPlace(char* text);
// Compares the first `count` characters ignoring ASCII case; a shorter `text` does not match.
bool StartsWithNoCase(const char* text, const char* word, size_t count);
bool EqualsNoCase(const char* a, const char* b);
// Copies at most size-1 characters and always terminates (size > 0).
void CopyTruncated(char* dest, size_t size, const char* source);
// Formats a signed 32-bit number in decimal; `out` needs 12 bytes.
void FormatInt(char* out, int value);
