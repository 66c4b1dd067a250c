// Character classes of the script's own syntax, in ASCII whatever the code page: the C library's
// would follow the locale, and a byte of a multi-byte character is never one of them.
#pragma once

// A blank between the words of an entry.
inline bool IsSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}

// What the C library's isspace finds in the "C" locale: blanks and the line and page breaks.
inline bool IsAsciiSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Windows takes either slash between the names of a path.
inline bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}
