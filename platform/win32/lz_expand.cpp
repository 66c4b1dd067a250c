// The LZ expansion library, through lz32.dll loaded from the system directory, on files the
// installer opened itself.
#include "platform/lz_expand.h"

#include "platform/win32/system_dlls.h"

namespace lzx {

int InitSource(FileHandle file) {
  HANDLE handle = reinterpret_cast<HANDLE>(file);
  const dll::Lz32Functions* lz32 = dll::Lz32();
  // A file handle fits the library's 32-bit HFILE on both kinds of Windows.
  int source = lz32 ? lz32->init(static_cast<HFILE>(reinterpret_cast<INT_PTR>(handle)))
                    : LZERROR_BADINHANDLE;
  if (source < 0) CloseHandle(handle);
  return source;
}

int CreateTarget(const char* path) {
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LZERROR_BADOUTHANDLE;
  return static_cast<int>(reinterpret_cast<INT_PTR>(file));
}

int32_t Copy(int source, int dest) {
  const dll::Lz32Functions* lz32 = dll::Lz32();
  if (!lz32) return LZERROR_BADINHANDLE;
  return lz32->copy(source, dest);
}

void Close(int source) {
  const dll::Lz32Functions* lz32 = dll::Lz32();
  if (lz32 && source >= 0) lz32->close(source);
}

bool CloseTarget(int target) {
  // Closed as the file it is: the library takes a few small numbers for its own handles, and a
  // file handle of the same value would close one of those instead.
  return target >= 0 && CloseHandle(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(target)));
}

}  // namespace lzx
