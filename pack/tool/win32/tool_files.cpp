// The packer's files on Windows: UTF-8 paths through the wide functions.
#include "pack/tool/tool_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "pack/tool/win32/wide.h"

namespace packtool {
namespace {

std::string LastError() {
  char text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), 0, text, sizeof text, nullptr);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message;
}

// The size of what a link points to; false for a link to nothing.
bool LinkedFileSize(const std::string& path, uint64_t* size) {
  HANDLE file = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER bytes;
  bool ok = GetFileSizeEx(file, &bytes) != 0;
  CloseHandle(file);
  *size = uint64_t(bytes.QuadPart);
  return ok;
}

}  // namespace

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* problem) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(path + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    *problem = "cannot read the folder " + path + ": " + LastError();
    return false;
  }
  do {
    FolderEntry entry;
    entry.name = Utf8(found.cFileName);
    if (entry.name == "." || entry.name == "..") continue;
    entry.is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!entry.is_folder) {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        entry.is_file = LinkedFileSize(path + "\\" + entry.name, &entry.size);
      } else {
        entry.is_file = true;
        entry.size = (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      }
    }
    entries->push_back(entry);
  } while (FindNextFileW(find, &found));
  DWORD error = GetLastError();
  FindClose(find);
  if (error != ERROR_NO_MORE_FILES) {
    *problem = "cannot read the folder " + path;
    return false;
  }
  return true;
}

FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* problem) {
  FILE* file = OpenFile(path, "rb");
  if (!file) {
    *problem = "cannot open " + path;
    return false;
  }
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes->append(chunk, got);
  bool ok = !ferror(file);
  fclose(file);
  if (!ok) *problem = "cannot read " + path;
  return ok;
}

std::string ProgramFolder() {
  wchar_t self[MAX_PATH + 1];
  DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  if (size == 0 || size > MAX_PATH) return "";
  return FolderOf(Utf8(self));
}

std::string FullFolderPath(const std::string& folder) {
  wchar_t full[32768];
  DWORD size = GetFullPathNameW(Wide(folder).c_str(), 32768, full, nullptr);
  if (size == 0 || size >= 32768) return "";
  std::string path = Utf8(full);
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

std::string FolderOf(const std::string& path) {
  size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) {
    // "C:setup.exe" lies in drive C's current folder.
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
  }
  // "C:\setup.exe" and "\setup.exe" lie in a root folder, which keeps its separator.
  if (separator == 0 || (separator == 2 && path[1] == ':')) return path.substr(0, separator + 1);
  return path.substr(0, separator);
}

TemporaryFile::~TemporaryFile() {
  if (file_) fclose(file_);
  if (!committed_ && !path_.empty()) DeleteFileW(Wide(path_).c_str());
}

bool TemporaryFile::Create(const std::string& final_path, std::string* problem) {
  final_path_ = final_path;
  std::string folder = FolderOf(final_path);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    snprintf(name, sizeof name, ".tallow-pack-%lu-%lu-%u", GetCurrentProcessId(), GetTickCount(),
             ++counter);
    std::string path = folder + name;
    HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      *problem = "cannot create a file in " + folder + ": " + LastError();
      return false;
    }
    path_ = path;
    int fd = _open_osfhandle(intptr_t(handle), _O_BINARY | _O_RDWR);
    file_ = fd >= 0 ? _fdopen(fd, "w+b") : nullptr;
    if (!file_) {
      if (fd >= 0) {
        _close(fd);
      } else {
        CloseHandle(handle);
      }
      *problem = "cannot write " + path_;
      return false;
    }
    return true;
  }
  *problem = "cannot find a free temporary name in " + folder;
  return false;
}

bool TemporaryFile::Close(std::string* problem) {
  if (!file_) return true;
  bool ok = !ferror(file_) && fflush(file_) == 0;
  ok = fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) *problem = "cannot write " + path_;
  return ok;
}

void TemporaryFile::RemoveNow() {
  if (file_) fclose(file_);
  file_ = nullptr;
  DeleteFileW(Wide(path_).c_str());
}

bool TemporaryFile::Commit(std::string* problem) {
  if (!Close(problem)) return false;
  if (!MoveFileExW(Wide(path_).c_str(), Wide(final_path_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    *problem = "cannot write " + final_path_ + ": " + LastError();
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace packtool
