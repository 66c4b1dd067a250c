#include "platform/host/name_pattern.h"

#include <string.h>

#include <vector>

#include "platform/tstring.h"

namespace host {
namespace internal {
namespace {

// A '.' that also matches the end of a name without one: at the pattern's end or before a
// wildcard.
bool IsOptionalDot(const std::string& pattern, size_t at) {
  if (pattern[at] != '.') return false;
  char next = at + 1 < pattern.size() ? pattern[at + 1] : '\0';
  return next == '\0' || next == '*' || next == '?';
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const char* name) {
  const size_t patternLength = pattern.size();
  const size_t nameLength = strlen(name);
  const char* finalDot = strrchr(name, '.');
  const size_t finalDotAt = finalDot ? static_cast<size_t>(finalDot - name) : nameLength;
  // rest[p * width + n]: whether pattern[p..] matches name[n..], filled from the ends backwards
  // so that no choice of "*" is ever tried twice.
  const size_t width = nameLength + 1;
  std::vector<char> rest((patternLength + 1) * width, 0);
  auto at = [&](size_t p, size_t n) -> char& { return rest[p * width + n]; };
  at(patternLength, nameLength) = 1;
  for (size_t p = patternLength; p-- > 0;) {
    char c = pattern[p];
    for (size_t n = nameLength + 1; n-- > 0;) {
      bool more = n < nameLength;
      bool matched;
      if (c == '*') {
        // Before a '.', a "*" does not take the name's final dot.
        bool takes = more && !(p + 1 < patternLength && pattern[p + 1] == '.' && n == finalDotAt);
        matched = at(p + 1, n) || (takes && at(p, n + 1));
      } else if (IsOptionalDot(pattern, p)) {
        matched = more ? name[n] == '.' && at(p + 1, n + 1) : at(p + 1, n);
      } else {
        matched = more && (c == '?' || AsciiLower(c) == AsciiLower(name[n])) && at(p + 1, n + 1);
      }
      at(p, n) = matched;
    }
  }
  return at(0, 0);
}

std::string SearchPattern(const FullPath& full) {
  if (full.names.empty()) return std::string();
  return full.endsInDot ? full.names.back() + "." : full.names.back();
}

}  // namespace internal
}  // namespace host
