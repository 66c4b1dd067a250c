// Installing many files under Wine: tallow.exe's ":" against the floor of this platform, a bare
// CopyFileA loop over the same files, and a bare LZOpenFileA/LZCopy loop. Prints figures only.
//
//   copy_bench.exe <work directory> <tallow.exe> [files] [KiB per file]
#include <windows.h>
// After windows.h, which it builds on.
#include <lzexpand.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

void EmptyDirectory(const std::string& dir) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileA((dir + "\\" + entry.cFileName).c_str());
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  CreateDirectoryA(dir.c_str(), nullptr);
}

bool RunInstaller(const std::string& installer, const std::string& script) {
  std::string commandLine = "\"" + installer + "\" \"" + script + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// The best of three timed runs of `run`, each into an emptied `dest`.
template <class Run>
double Best(const std::string& dest, Run run) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    EmptyDirectory(dest);
    double start = Seconds();
    run();
    double elapsed = Seconds() - start;
    if (elapsed < best) best = elapsed;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: copy_bench <work dir> <tallow.exe> [files] [KiB]\n");
    return 2;
  }
  std::string work = argv[1];
  std::string installer = argv[2];
  int count = argc > 3 ? atoi(argv[3]) : 1000;
  int kib = argc > 4 ? atoi(argv[4]) : 200;
  std::string source = work + "\\src";
  std::string dest = work + "\\dest";
  CreateDirectoryA(work.c_str(), nullptr);
  EmptyDirectory(source);

  std::vector<std::string> names;
  std::string bytes(static_cast<size_t>(kib) * 1024, '\0');
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    char name[32];
    snprintf(name, sizeof name, "file%04d.dat", i);
    names.push_back(name);
    WriteBytes(source + "\\" + name, bytes);
  }

  double floor = Best(dest, [&] {
    for (const std::string& name : names)
      CopyFileA((source + "\\" + name).c_str(), (dest + "\\" + name).c_str(), FALSE);
  });
  double lz = Best(dest, [&] {
    for (const std::string& name : names) {
      OFSTRUCT in = {}, out = {};
      INT from = LZOpenFileA(const_cast<char*>((source + "\\" + name).c_str()), &in, OF_READ);
      INT to = LZOpenFileA(const_cast<char*>((dest + "\\" + name).c_str()), &out, OF_CREATE);
      LZCopy(from, to);
      LZClose(to);
      LZClose(from);
    }
  });
  std::string empty = work + "\\empty.ini";
  std::string copy = work + "\\copy.ini";
  WriteBytes(empty, "[main]\r\n");
  WriteBytes(copy, "[main]\r\n:" + source + "\\*.dat=" + dest + "\r\n");
  double startup = Best(dest, [&] { RunInstaller(installer, empty); });
  double tallow = Best(dest, [&] { RunInstaller(installer, copy); }) - startup;

  double megabytes = static_cast<double>(count) * kib / 1024.0;
  printf("  %d files of %d KiB (%.0f MB), best of three\n", count, kib, megabytes);
  printf("  CopyFileA loop (the floor)   %.3f s  %.0f MB/s\n", floor, megabytes / floor);
  printf("  LZOpenFileA/LZCopy loop      %.3f s  %.2fx the floor\n", lz, lz / floor);
  printf(
      "  tallow.exe \":\" (start-up %.3f s subtracted)  %.3f s  %.2fx the floor (target 1.10x)\n",
      startup, tallow, tallow / floor);
  EmptyDirectory(dest);
  EmptyDirectory(source);
  return 0;
}
