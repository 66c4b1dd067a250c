#include "platform/whole_file.h"

#include <stdio.h>

bool ReadWholeFile(const char* path, std::string* bytes) {
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes->append(chunk, got);
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}
