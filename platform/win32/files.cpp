// File services: the OpenFile search, DOS-style find-first and appending to a file.
#include "platform/files.h"

#include <string.h>
#include <windows.h>

#include "platform/tstring.h"
#include "platform/win32/owned_handles.h"

namespace files {

bool OpenFileExist(const char* name, char* fullPath, size_t size) {
  OFSTRUCT file;
  ZeroMemory(&file, sizeof(file));
  static_assert(sizeof(file.szPathName) == sys::kOpenFilePath, "OFSTRUCT path size");
  if (size > 0) fullPath[0] = '\0';
  if (OpenFile(name, &file, OF_EXIST) == HFILE_ERROR) return false;
  const void* end = memchr(file.szPathName, '\0', sys::kOpenFilePath);
  if (!end) return false;
  size_t length = static_cast<const char*>(end) - file.szPathName;
  if (length >= size) return false;
  if (length == sys::kOpenFilePath - 1) {
    // A full buffer may hold a longer path cut to fit (some versions of OpenFile cut rather
    // than fail). Only a path that ends in the name that was asked for, after a separator, and
    // names an existing file is the one found: a cut path ends elsewhere.
    const char* leaf = name;
    for (const char* c = name; *c; ++c)
      if (*c == '\\' || *c == '/' || *c == ':') leaf = c + 1;
    size_t leafLength = strlen(leaf);
    const char* tail = file.szPathName + length - leafLength;
    OFSTRUCT again;
    if (leafLength == 0 || leafLength >= length || tail[-1] != '\\' || !EqualsNoCase(tail, leaf) ||
        OpenFile(file.szPathName, &again, OF_EXIST) == HFILE_ERROR)
      return false;
  }
  CopyTruncated(fullPath, size, file.szPathName);
  return true;
}

void AppendToFile(const char* path, const char* text, size_t length) {
  win::OwnedFile file(CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written;
  WriteFile(file.Get(), text, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace files
