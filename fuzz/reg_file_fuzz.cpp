// The REGEDIT4 reader (host::LoadRegFile), and the writer on what it read: a file that loads
// must save, and the saved file must load again and save to the same text.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/host/host_platform.h"

namespace {

std::string Directory;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(data, 1, size, file) == size;
  return fclose(file) == 0 && ok;
}

std::string ReadFile(const std::string& path) {
  std::string text;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return text;
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  fclose(file);
  return text;
}

void Check(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "reg_file_fuzz: %s\n", what);
  abort();
}

void RemoveDirectory() {
  for (const char* name : {"/in.reg", "/saved.reg", "/again.reg"})
    unlink((Directory + name).c_str());
  rmdir(Directory.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  pattern += "/tallow-fuzz-XXXXXX";
  if (!mkdtemp(&pattern[0])) abort();
  Directory = pattern;
  atexit(RemoveDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = Directory + "/in.reg";
  const std::string saved = Directory + "/saved.reg";
  const std::string again = Directory + "/again.reg";
  if (!WriteFile(input, data, size)) abort();
  host::ResetPlatform();
  if (host::LoadRegFile(input)) {
    Check(host::SaveRegFile(saved), "a registry that loaded cannot be saved");
    host::ResetPlatform();
    Check(host::LoadRegFile(saved), "a saved registry does not load");
    Check(host::SaveRegFile(again), "a reloaded registry cannot be saved");
    Check(ReadFile(saved) == ReadFile(again), "saving what was loaded from a save changes it");
  }
  host::ResetPlatform();
  return 0;
}
