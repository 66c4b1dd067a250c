// The REGEDIT4 reader (host::LoadRegText, the reader of LoadRegFile), and the writer on what it
// read: a text that loads must save, and the saved text must load again and save to the same text.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "platform/host/host_platform.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "reg_file_fuzz: %s\n", what);
  abort();
}

}  // namespace

// The text stays in memory: no run reaches the disk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  host::ResetPlatform();
  if (host::LoadRegText(input)) {
    const std::string saved = host::RegText();
    host::ResetPlatform();
    Check(host::LoadRegText(saved), "a saved registry does not load");
    Check(host::RegText() == saved, "saving what was loaded from a save changes it");
  }
  host::ResetPlatform();
  return 0;
}
