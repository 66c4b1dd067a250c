// The LZ expansion library: copies a file, expanding it when it is stored in the compressed
// format of Microsoft's COMPRESS (SZDD), unchanged otherwise.
#pragma once

#include <stdint.h>

namespace lzx {

// LZOpenFileA styles.
constexpr unsigned kOpenRead = 0x0000;    // OF_READ
constexpr unsigned kOpenCreate = 0x1000;  // OF_CREATE
// The OFSTRUCT each open is handed (cBytes).
constexpr unsigned kOfStructSize = 136;

// LZOpenFileA(path, OFSTRUCT, style): a handle of 0 or more, or a negative LZERROR value.
int Open(const char* path, unsigned style);
// LZCopy: the number of bytes written, or a negative LZERROR value.
int32_t Copy(int source, int dest);
// LZClose; a negative handle is ignored.
void Close(int handle);

}  // namespace lzx
