// File and directory services on kernel32.
#include "platform/file_system.h"

#include <windows.h>

#include "platform/tstring.h"

namespace files {
namespace {

HANDLE ToSearch(FindHandle search) {
  return reinterpret_cast<HANDLE>(search);
}

// A name that does not fit is never handed on cut: the entry is passed over.
bool Fill(const WIN32_FIND_DATAA& data, FindEntry* entry) {
  size_t length = strnlen(data.cFileName, sizeof data.cFileName);
  if (length >= sizeof entry->name) return false;
  memcpy(entry->name, data.cFileName, length);
  entry->name[length] = '\0';
  entry->attributes = data.dwFileAttributes;
  return true;
}

}  // namespace

FindHandle FindFirstEntry(const char* pattern, FindEntry* entry) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern, &data);
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  FindHandle handle = reinterpret_cast<FindHandle>(search);
  if (Fill(data, entry) || FindNextEntry(handle, entry)) return handle;
  ::FindClose(search);
  return nullptr;
}

bool FindNextEntry(FindHandle search, FindEntry* entry) {
  WIN32_FIND_DATAA data;
  while (FindNextFileA(ToSearch(search), &data))
    if (Fill(data, entry)) return true;
  return false;
}

void CloseFind(FindHandle search) {
  if (search) ::FindClose(ToSearch(search));
}

bool MakeDirectory(const char* path) {
  return CreateDirectoryA(path, nullptr) != FALSE;
}

bool RemoveFile(const char* path) {
  return DeleteFileA(path) != FALSE;
}

bool RemoveEmptyDirectory(const char* path) {
  return RemoveDirectoryA(path) != FALSE;
}

uint32_t ReadAttributes(const char* path) {
  return GetFileAttributesA(path);
}

bool MakeTempFileIn(const char* directory, char* path) {
  // GetTempFileNameA writes up to MAX_PATH characters into the buffer.
  return GetTempFileNameA(directory, "tlw", 0, path) != 0;
}

bool MoveReplacing(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return true;
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
  // Windows 95 and 98 have no MoveFileExA: delete, then rename. A read-only or open file
  // refuses the delete, and the new file is not moved.
  DWORD attributes = GetFileAttributesA(to);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  if (attributes != INVALID_FILE_ATTRIBUTES && !DeleteFileA(to)) return false;
  return MoveFileA(from, to) != FALSE;
}

}  // namespace files
