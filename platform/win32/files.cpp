// File services: the OpenFile search, DOS-style find-first and appending to a file.
#include "platform/files.h"

#include <string.h>
#include <windows.h>

#include "platform/tstring.h"

namespace sys {
namespace {}  // namespace

bool OpenFileExist(const char* name, char* fullPath, size_t size) {
  OFSTRUCT file;
  ZeroMemory(&file, sizeof(file));
  static_assert(sizeof(file.szPathName) == kOpenFilePath, "OFSTRUCT path size");
  if (size > 0) fullPath[0] = '\0';
  if (OpenFile(name, &file, OF_EXIST) == HFILE_ERROR) return false;
  // OpenFile cuts the path to fit its 128 bytes; a path of 127 characters may be such a cut.
  const void* end = memchr(file.szPathName, '\0', kOpenFilePath);
  if (!end) return false;
  size_t length = static_cast<const char*>(end) - file.szPathName;
  if (length >= kOpenFilePath - 1 || length >= size) return false;
  CopyTruncated(fullPath, size, file.szPathName);
  return true;
}

void AppendToFile(const char* path, const char* text, size_t length) {
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written;
  WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

}  // namespace sys
