#include "actions/path_parts.h"

#include <string.h>

namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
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
  if (IsLetter(path[0]) && path[1] == ':') {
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
