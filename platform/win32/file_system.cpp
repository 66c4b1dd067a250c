// File and directory services on kernel32.
#include "platform/file_system.h"

#include <string.h>
#include <windows.h>

#include "platform/checksum.h"
#include "platform/progress.h"
#include "platform/tstring.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/owned_handles.h"

namespace files {
namespace {

// Plain copies move this many bytes per read and write.
constexpr DWORD kCopyBlock = 256 * 1024;

HANDLE ToFile(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

HANDLE ToSearch(FindHandle search) {
  return reinterpret_cast<HANDLE>(search);
}

// A name that does not fit is never handed on cut: the entry is passed over.
bool Fill(const WIN32_FIND_DATAA& data, FindEntry* entry) {
  // Up to the terminator, if the name has one in its field (strnlen would bring its own runtime
  // code into the installer).
  const void* end = memchr(data.cFileName, '\0', sizeof data.cFileName);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - data.cFileName)
                      : sizeof data.cFileName;
  if (length >= sizeof entry->name) return false;
  memcpy(entry->name, data.cFileName, length);
  entry->name[length] = '\0';
  entry->attributes = data.dwFileAttributes;
  entry->size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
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

bool FullPathName(const char* path, char* full, size_t size) {
  DWORD length = GetFullPathNameA(path, static_cast<DWORD>(size), full, nullptr);
  return length > 0 && length < size;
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

FileHandle OpenForReading(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : reinterpret_cast<FileHandle>(file);
}

long ReadBytes(FileHandle file, void* buffer, size_t size) {
  DWORD got = 0;
  if (!ReadFile(ToFile(file), buffer, static_cast<DWORD>(size), &got, nullptr)) return -1;
  return static_cast<long>(got);
}

bool Rewind(FileHandle file) {
  return SetFilePointer(ToFile(file), 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

void CloseFile(FileHandle file) {
  if (file) CloseHandle(ToFile(file));
}

CopyOutcome CopyToFile(FileHandle source, const char* destination, bool overwrite, CopySum* sum) {
  HANDLE out = CreateFileA(destination, GENERIC_WRITE, 0, nullptr,
                           overwrite ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return !overwrite && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
               ? CopyOutcome::kDestinationExists
               : CopyOutcome::kDestinationRefused;
  }
  CopyOutcome outcome = CopyOutcome::kCopied;
  if (sum) *sum = CopySum{0, 0};
  // One buffer for every copy, taken at the first and kept: a block this size fresh from the heap
  // for each file comes as new pages on some systems (Wine maps it anew), and faulting them in
  // cost as much as the copy itself. Not a static array, which would add its size to the file.
  static void* buffer = nullptr;
  if (!buffer) buffer = HeapAlloc(GetProcessHeap(), 0, kCopyBlock);
  if (!buffer) outcome = CopyOutcome::kFailed;
  while (outcome == CopyOutcome::kCopied) {
    DWORD got = 0;
    if (!ReadFile(ToFile(source), buffer, kCopyBlock, &got, nullptr))
      outcome = CopyOutcome::kFailed;
    if (got == 0) break;
    if (sum) {
      sum->size += got;
      sum->crc = sys::Crc32(sum->crc, buffer, got);
    }
    DWORD put = 0;
    if (!WriteFile(out, buffer, got, &put, nullptr) || put != got) outcome = CopyOutcome::kFailed;
    progress::Advance(got);
  }
  if (!CloseHandle(out)) outcome = CopyOutcome::kFailed;
  return outcome;
}

bool CreateNewFile(const char* path) {
  win::OwnedFile file(
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(file);
}

bool MakeTempFileIn(const char* directory, char* path) {
  // GetTempFileNameA writes up to MAX_PATH characters into the buffer.
  return GetTempFileNameA(directory, "tlw", 0, path) != 0;
}

bool ReplaceByRenaming(const char* from, const char* to) {
  DWORD attributes = GetFileAttributesA(to);
  if (attributes == INVALID_FILE_ATTRIBUTES) return MoveFileA(from, to) != FALSE;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
  // The old file goes aside under a name of its own in its directory; the name is made by
  // creating a file, which is deleted again so that the rename can take it.
  char directory[MAX_PATH];
  CopyTruncated(directory, sizeof directory, to);
  char* last = nullptr;
  for (char* c = directory; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') last = c;
  if (last)
    last[*last == ':' ? 1 : 0] = '\0';
  else
    CopyTruncated(directory, sizeof directory, ".");
  char aside[MAX_PATH];
  if (!GetTempFileNameA(directory, "tlw", 0, aside)) return false;
  if (!DeleteFileA(aside) || !MoveFileA(to, aside)) return false;
  if (!MoveFileA(from, to)) {
    MoveFileA(aside, to);
    return false;
  }
  DeleteFileA(aside);
  return true;
}

bool MoveReplacing(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return true;
  // Windows 95 and 98 have no MoveFileExA.
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
  return ReplaceByRenaming(from, to);
}

bool MoveNew(const char* from, const char* to) {
  return MoveFileA(from, to) != FALSE;
}

bool DeleteAtRestart(const char* path) {
  return MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

FileHandle OpenForAppending(const char* path, bool createNew) {
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            createNew ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : reinterpret_cast<FileHandle>(file);
}

bool WriteBytes(FileHandle file, const void* bytes, size_t size) {
  DWORD put = 0;
  return WriteFile(ToFile(file), bytes, static_cast<DWORD>(size), &put, nullptr) && put == size;
}

bool SizeOf(FileHandle file, uint32_t* size) {
  DWORD high = 0;
  DWORD low = GetFileSize(ToFile(file), &high);
  if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0) return false;
  *size = low;
  return true;
}

bool SeekTo(FileHandle file, uint32_t offset) {
  LONG high = 0;
  return SetFilePointer(ToFile(file), static_cast<LONG>(offset), &high, FILE_BEGIN) !=
             INVALID_SET_FILE_POINTER ||
         GetLastError() == NO_ERROR;
}

bool TruncateAt(FileHandle file, uint32_t size) {
  return SeekTo(file, size) && SetEndOfFile(ToFile(file));
}

}  // namespace files
