// A program for the end-to-end tests to launch: it records how it was started and can take its
// time and choose its exit code.
//
//   record_args.exe <record file> [/exit:N] [/sleep:MS] [/hold:<release file>] [any words...]
//
// It writes to the record file, one item a line:
//   cwd=<current directory>
//   cmdline=<its whole command line as Windows gave it>
//   argc=<number of arguments after the program name>
//   arg1=<first argument> ... argN=<last argument>
// then sleeps MS milliseconds, waits until the release file exists (at most kHoldLimitMs), and
// last appends "ended=1" just before it exits with exit code N (default 0).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

// A test that forgets to release the helper must not leave it running for ever.
constexpr DWORD kHoldLimitMs = 120000;
constexpr DWORD kHoldPollMs = 20;

void AppendLine(const char* path, const char* name, const char* value) {
  FILE* file = fopen(path, "ab");
  if (!file) return;
  fprintf(file, "%s=%s\r\n", name, value);
  fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* record = argv[1];
  DWORD exitCode = 0;
  DWORD sleepMs = 0;
  const char* release = nullptr;

  char directory[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, directory);
  AppendLine(record, "cwd", directory);
  AppendLine(record, "cmdline", GetCommandLineA());
  char number[16];
  snprintf(number, sizeof number, "%d", argc - 2);
  AppendLine(record, "argc", number);
  for (int i = 2; i < argc; ++i) {
    char name[16];
    snprintf(name, sizeof name, "arg%d", i - 1);
    AppendLine(record, name, argv[i]);
    if (strncmp(argv[i], "/exit:", 6) == 0) exitCode = strtoul(argv[i] + 6, nullptr, 10);
    if (strncmp(argv[i], "/sleep:", 7) == 0) sleepMs = strtoul(argv[i] + 7, nullptr, 10);
    if (strncmp(argv[i], "/hold:", 6) == 0) release = argv[i] + 6;
  }

  Sleep(sleepMs);
  if (release) {
    for (DWORD waited = 0; waited < kHoldLimitMs; waited += kHoldPollMs) {
      if (GetFileAttributesA(release) != INVALID_FILE_ATTRIBUTES) break;
      Sleep(kHoldPollMs);
    }
  }
  AppendLine(record, "ended", "1");
  return static_cast<int>(exitCode);
}
