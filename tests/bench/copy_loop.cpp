// The floor for installing files, as a user meets it: a whole process that copies every file
// matching a pattern into a directory with a bare CopyFileA loop. It calls kernel32 only, so
// that its start-up is the platform's least.
//
//   copy_loop.exe <source directory> <pattern> <destination directory>
#include <windows.h>

namespace {

// "<directory>\<name>" into `path` (MAX_PATH characters).
void Join(char* path, const char* directory, const char* name) {
  lstrcpynA(path, directory, MAX_PATH);
  lstrcatA(path, "\\");
  lstrcatA(path, name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  char path[MAX_PATH];
  Join(path, argv[1], argv[2]);
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(path, &entry);
  if (search == INVALID_HANDLE_VALUE) return 0;
  CreateDirectoryA(argv[3], nullptr);
  do {
    char from[MAX_PATH];
    char to[MAX_PATH];
    Join(from, argv[1], entry.cFileName);
    Join(to, argv[3], entry.cFileName);
    if (!CopyFileA(from, to, FALSE)) return 1;
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return 0;
}
