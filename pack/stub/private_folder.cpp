#include "pack/stub/private_folder.h"

#include <windows.h>

#include "pack/stub/memory.h"

// advapi32's random numbers from the system's generator (RtlGenRandom).
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG size);

namespace stub {
namespace {

// 128 random bits: a name nobody can guess or make first.
constexpr int kRandomBytes = 16;
// A name that exists already is not ours: a new one is drawn, a few times.
constexpr int kAttempts = 8;
// A program the installer started may still hold a file for a moment.
constexpr int kRemoveAttempts = 20;
constexpr DWORD kRemovePauseMs = 100;

void AppendHex(WideBuffer* text, const unsigned char* bytes, int count) {
  static const wchar_t kDigits[] = L"0123456789abcdef";
  for (int i = 0; i < count; ++i) {
    text->Append(kDigits[bytes[i] >> 4]);
    text->Append(kDigits[bytes[i] & 15]);
  }
}

bool IsDotOrDotDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Removes what `path` (a buffer it extends and restores) holds, then the folder itself.
void RemoveContents(WideBuffer* path) {
  size_t length = path->length();
  path->Append(L"\\*");
  WIN32_FIND_DATAW entry;
  HANDLE search = path->ok() ? FindFirstFileW(path->text(), &entry) : INVALID_HANDLE_VALUE;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (IsDotOrDotDot(entry.cFileName)) continue;
      path->Truncate(length);
      path->Append(L'\\');
      path->Append(entry.cFileName);
      if (!path->ok()) continue;
      DWORD attributes = entry.dwFileAttributes;
      if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesW(path->text(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
      }
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(path->text());
      } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // The link goes, what it points at stays.
        RemoveDirectoryW(path->text());
      } else {
        RemoveContents(path);
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  path->Truncate(length);
  RemoveDirectoryW(path->text());
}

}  // namespace

bool CreatePrivateFolder(WideBuffer* path) {
  wchar_t temp[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    unsigned char random[kRandomBytes];
    if (!SystemFunction036(random, sizeof random)) return false;
    path->Truncate(0);
    path->Append(temp, length);
    if (path->length() > 0 && path->text()[path->length() - 1] != L'\\') path->Append(L'\\');
    path->Append(L"tallow-setup-");
    AppendHex(path, random, kRandomBytes);
    if (!path->ok()) return false;
    if (CreateDirectoryW(path->text(), nullptr)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

void RemoveTree(const wchar_t* folder) {
  wchar_t* units = static_cast<wchar_t*>(Allocate(MAX_PATH * sizeof(wchar_t)));
  if (!units) return;
  WideBuffer path(units, MAX_PATH);
  path.Append(folder);
  for (int attempt = 0; path.ok() && attempt < kRemoveAttempts; ++attempt) {
    if (attempt > 0) Sleep(kRemovePauseMs);
    RemoveContents(&path);
    if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) break;
  }
  Release(units);
}

}  // namespace stub
