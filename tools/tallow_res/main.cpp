// tallow-res INSTALLER.exe TEMPLATES.res|TEMPLATES.rc OUTPUT.exe
//
// Copies a prebuilt installer and adds the resources of a compiled resource file to the copy
// (dialog templates of a product, or anything else an .rc file can hold). A resource with the
// type, name and language of one the installer has replaces it. An .rc file is first compiled
// with windres found in a directory of PATH (never the current directory or the tool's own,
// where a downloaded windres.exe may lie). OUTPUT is written through a temporary file beside it and
// renamed into place, so it is either complete or untouched. Exit code 0 on success, 1 on failure
// and 2 on a wrong command line, with a one-line message on stderr.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/win32/dll_loading.h"
#include "tools/tallow_res/res_file.h"

namespace {

// The largest .res file read; templates take a few kilobytes.
constexpr DWORD kMaxResFileBytes = 64 * 1024 * 1024;
// Resource compilers looked for in PATH's directories, in this order.
const char* const kWindresNames[] = {"x86_64-w64-mingw32-windres", "i686-w64-mingw32-windres",
                                     "windres"};

int Fail(const std::string& message) {
  fprintf(stderr, "tallow-res: %s\n", message.c_str());
  return 1;
}

// Removes a temporary file unless it was handed on.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile() {
    if (!path_.empty()) DeleteFileA(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates an empty file with a fresh name in `dir`.
  bool Create(const std::string& dir) {
    char path[MAX_PATH];
    if (!GetTempFileNameA(dir.c_str(), "trs", 0, path)) return false;
    path_ = path;
    return true;
  }
  const std::string& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool FullPath(const std::string& path, std::string* full) {
  char buffer[MAX_PATH];
  char* filePart = nullptr;
  DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, &filePart);
  if (length == 0 || length >= MAX_PATH) return false;
  *full = buffer;
  return true;
}

std::string DirectoryOf(const std::string& fullPath) {
  size_t slash = fullPath.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  // Keep the backslash of a root directory ("C:\").
  return fullPath.substr(0, slash == 2 && fullPath[1] == ':' ? slash + 1 : slash);
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  size_t length = strlen(suffix);
  return text.size() >= length && lstrcmpiA(text.c_str() + text.size() - length, suffix) == 0;
}

// Whether two names lead to one file: the same full path, or, when both exist, the same file
// (a link, a short name).
bool SameFile(const std::string& a, const std::string& b) {
  if (lstrcmpiA(a.c_str(), b.c_str()) == 0) return true;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  FileHandle fa(CreateFileA(a.c_str(), 0, share, nullptr, OPEN_EXISTING, 0, nullptr));
  FileHandle fb(CreateFileA(b.c_str(), 0, share, nullptr, OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!fa.valid() || !fb.valid() || !GetFileInformationByHandle(fa.get(), &ia) ||
      !GetFileInformationByHandle(fb.get(), &ib)) {
    return false;
  }
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file.valid() || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxResFileBytes) {
    return false;
  }
  bytes->resize(static_cast<size_t>(size.QuadPart));
  DWORD done = 0;
  while (done < bytes->size()) {
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes->data() + done, static_cast<DWORD>(bytes->size() - done), &got,
                  nullptr) ||
        got == 0) {
      return false;
    }
    done += got;
  }
  return true;
}

// Whether `dir` names a directory by itself: a drive's ("C:\\...") or a share's ("\\\\server").
// A relative entry of PATH (".", "bin") would mean the current directory.
bool IsAbsoluteDirectory(const std::string& dir) {
  return (dir.size() >= 3 && dir[1] == ':' && (dir[2] == '\\' || dir[2] == '/')) ||
         (dir.size() >= 2 && dir[0] == '\\' && dir[1] == '\\');
}

// The first of kWindresNames in the absolute directories of PATH, in PATH's order.
bool FindWindres(std::string* found) {
  DWORD size = GetEnvironmentVariableA("PATH", nullptr, 0);
  if (size == 0) return false;
  std::vector<char> path(size);
  DWORD length = GetEnvironmentVariableA("PATH", path.data(), size);
  if (length == 0 || length >= size) return false;
  std::string list(path.data(), length);
  for (const char* name : kWindresNames) {
    for (size_t begin = 0; begin <= list.size();) {
      size_t end = list.find(';', begin);
      if (end == std::string::npos) end = list.size();
      std::string dir = list.substr(begin, end - begin);
      begin = end + 1;
      if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
        dir = dir.substr(1, dir.size() - 2);
      if (!IsAbsoluteDirectory(dir)) continue;
      if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
      std::string candidate = dir + name + ".exe";
      DWORD attributes = GetFileAttributesA(candidate.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *found = candidate;
        return true;
      }
    }
  }
  return false;
}

// Compiles `rcPath` into the compiled resource file `resPath` with windres from PATH.
int CompileRc(const std::string& rcPath, const std::string& resPath) {
  std::string windres;
  if (!FindWindres(&windres)) {
    return Fail("no windres on PATH to compile " + rcPath + "; compile it to a .res first");
  }
  std::string command = cmdline::Join(
      windres, {"-J", "rc", "-O", "res", "-I", DirectoryOf(rcPath), "-i", rcPath, "-o", resPath});
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // windres starts the C preprocessor by name, which Windows also looks for in the current
  // directory: it runs in its own directory instead, and every path it is given is full.
  std::string windresDir = DirectoryOf(windres);
  if (!CreateProcessA(windres.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      windresDir.c_str(), &startup, &process)) {
    return Fail("cannot start " + windres);
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  if (exitCode != 0) return Fail("windres failed on " + rcPath);
  return 0;
}

const char* IdArgument(const res::ResId& id) {
  return id.isOrdinal ? MAKEINTRESOURCEA(id.ordinal) : id.text.c_str();
}

// Adds `entries` (data in `bytes`) to the executable `exePath`; on failure the file is left
// with its resources unchanged.
bool AddResources(const std::string& exePath, const std::vector<uint8_t>& bytes,
                  const std::vector<res::ResEntry>& entries) {
  HANDLE update = BeginUpdateResourceA(exePath.c_str(), FALSE);
  if (!update) return false;
  for (const res::ResEntry& entry : entries) {
    if (!UpdateResourceA(update, IdArgument(entry.type), IdArgument(entry.name), entry.language,
                         const_cast<uint8_t*>(bytes.data() + entry.dataOffset), entry.dataSize)) {
      EndUpdateResourceA(update, TRUE);
      return false;
    }
  }
  return EndUpdateResourceA(update, FALSE) != FALSE;
}

int Run(const char* installerArg, const char* inputArg, const char* outputArg) {
  std::string installer, input, output;
  if (!FullPath(installerArg, &installer)) return Fail(std::string("bad path ") + installerArg);
  if (!FullPath(inputArg, &input)) return Fail(std::string("bad path ") + inputArg);
  if (!FullPath(outputArg, &output)) return Fail(std::string("bad path ") + outputArg);
  if (SameFile(installer, output)) {
    return Fail("OUTPUT must not be INSTALLER (" + installer + ")");
  }
  if (SameFile(input, output)) return Fail("OUTPUT must not be TEMPLATES (" + input + ")");
  std::string outputDir = DirectoryOf(output);

  TempFile compiled;
  std::string resPath = input;
  if (EndsWithNoCase(input, ".rc")) {
    if (!compiled.Create(outputDir)) return Fail("cannot create a file in " + outputDir);
    if (int status = CompileRc(input, compiled.path())) return status;
    resPath = compiled.path();
  }

  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(resPath, &bytes)) return Fail("cannot read " + resPath);
  std::vector<res::ResEntry> entries;
  size_t failureOffset = 0;
  int status = res::ParseResFile(bytes.data(), bytes.size(), &entries, &failureOffset);
  if (status != res::kResOk) {
    char where[32];
    snprintf(where, sizeof(where), " (offset %zu)", failureOffset);
    fprintf(stderr, "tallow-res: %s: %s%s\n", input.c_str(), res::ResStatusText(status),
            status == res::kResNotResFile || status == res::kResNoResources ? "" : where);
    return 1;
  }

  TempFile staged;
  if (!staged.Create(outputDir)) return Fail("cannot create a file in " + outputDir);
  // A read-only installer (from a CD, say) gives a read-only copy, which could not be updated.
  if (!CopyFileA(installer.c_str(), staged.path().c_str(), FALSE) ||
      !SetFileAttributesA(staged.path().c_str(), FILE_ATTRIBUTE_NORMAL)) {
    return Fail("cannot copy " + installer);
  }
  if (!AddResources(staged.path(), bytes, entries)) {
    return Fail("cannot add the resources to a copy of " + installer);
  }
  if (!MoveFileExA(staged.path().c_str(), output.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail("cannot write " + output);
  }
  staged.Keep();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  dll::RestrictSearch();
  if (argc != 4) {
    fprintf(stderr, "usage: tallow-res INSTALLER.exe TEMPLATES.res|TEMPLATES.rc OUTPUT.exe\n");
    return 2;
  }
  return Run(argv[1], argv[2], argv[3]);
}
