#include "actions/path_parts.h"

#include <string.h>

#include "platform/ascii.h"

namespace {

size_t SkipName(const char* path, size_t i) {
  while (path[i] && !IsPathSeparator(path[i])) ++i;
  return i;
}

size_t SkipSeparator(const char* path, size_t i) {
  return IsPathSeparator(path[i]) ? i + 1 : i;
}

// "server\share\" from `i` on.
size_t SkipShare(const char* path, size_t i) {
  i = SkipSeparator(path, SkipName(path, i));
  return SkipSeparator(path, SkipName(path, i));
}

bool CopyPart(char* out, const char* begin, const char* end) {
  size_t length = static_cast<size_t>(end - begin);
  if (length >= kPathPartSize) return false;
  memcpy(out, begin, length);
  out[length] = '\0';
  return true;
}

}  // namespace

bool SplitPath(const char* path, PathParts* parts) {
  parts->drive[0] = parts->directory[0] = parts->name[0] = parts->extension[0] = '\0';
  const char* rest = path;
  if (IsAsciiLetter(path[0]) && path[1] == ':') {
    parts->drive[0] = path[0];
    parts->drive[1] = ':';
    parts->drive[2] = '\0';
    rest = path + 2;
  }
  const char* last = nullptr;
  for (const char* p = rest; *p; ++p)
    if (*p == '\\' || *p == '/') last = p;
  const char* file = last ? last + 1 : rest;
  const char* dot = strrchr(file, '.');
  const char* end = file + strlen(file);
  if (!dot) dot = end;
  return CopyPart(parts->directory, rest, file) && CopyPart(parts->name, file, dot) &&
         CopyPart(parts->extension, dot, end);
}

bool JoinPath(char* out, size_t size, const char* a, const char* b, const char* c, const char* d) {
  size_t used = 0;
  const char* texts[] = {a, b, c, d};
  for (const char* text : texts) {
    size_t length = strlen(text);
    if (length >= size - used) {
      out[0] = '\0';
      return false;
    }
    memcpy(out + used, text, length);
    used += length;
  }
  out[used] = '\0';
  return true;
}

size_t RootLength(const char* path) {
  if (!IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) {
    if (IsAsciiLetter(path[0]) && path[1] == ':') return SkipSeparator(path, 2);
    return SkipSeparator(path, 0);
  }
  if ((path[2] != '?' && path[2] != '.') || !IsPathSeparator(path[3])) return SkipShare(path, 2);
  // "\\?\" and "\\.\": a drive, a share as "UNC\server\share\", or a device.
  const char* rest = path + 4;
  if (IsAsciiLetter(rest[0]) && rest[1] == ':') return SkipSeparator(path, 6);
  if ((rest[0] == 'U' || rest[0] == 'u') && (rest[1] == 'N' || rest[1] == 'n') &&
      (rest[2] == 'C' || rest[2] == 'c') && IsPathSeparator(rest[3]))
    return SkipShare(path, 8);
  return SkipSeparator(path, SkipName(path, 4));
}
