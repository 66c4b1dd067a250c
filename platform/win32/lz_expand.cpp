// The LZ expansion library, through lz32.dll loaded from the system directory.
#include "platform/lz_expand.h"

#include "platform/win32/system_dlls.h"

namespace lzx {

static_assert(sizeof(OFSTRUCT) == kOfStructSize, "OFSTRUCT size");
static_assert(kOpenRead == OF_READ && kOpenCreate == OF_CREATE, "LZOpenFileA styles");

int Open(const char* path, unsigned style) {
  const dll::Lz32Functions* lz32 = dll::Lz32();
  if (!lz32) return LZERROR_BADINHANDLE;
  OFSTRUCT file;
  ZeroMemory(&file, sizeof file);
  file.cBytes = kOfStructSize;
  return lz32->openFile(const_cast<char*>(path), &file, static_cast<WORD>(style));
}

int32_t Copy(int source, int dest) {
  const dll::Lz32Functions* lz32 = dll::Lz32();
  if (!lz32) return LZERROR_BADINHANDLE;
  return lz32->copy(source, dest);
}

void Close(int handle) {
  const dll::Lz32Functions* lz32 = dll::Lz32();
  if (lz32 && handle >= 0) lz32->close(handle);
}

}  // namespace lzx
