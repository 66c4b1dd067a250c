// The LZ expansion library: copies a file, expanding it when it is stored in the compressed
// format of Microsoft's COMPRESS (SZDD), unchanged otherwise.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace lzx {

// LZOpenFileA styles.
constexpr unsigned kOpenRead = 0x0000;    // OF_READ
constexpr unsigned kOpenCreate = 0x1000;  // OF_CREATE
// The OFSTRUCT each open is handed (cBytes).
constexpr unsigned kOfStructSize = 136;

// The first bytes of a file the library expands ("SZDD" and four fixed bytes).
constexpr unsigned char kCompressedSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

// The header: the signature, the mode ('A'), the last character of the name, the expanded
// length (32 bits, least significant byte first).
constexpr unsigned kCompressedHeaderSize = 14;

// Whether the first `size` bytes of a file begin with kCompressedSignature: 1 (with the
// expanded length the header states, 0 when the header is cut short) or 0.
inline int ParseCompressedHeader(const unsigned char* head, size_t size, uint32_t* expandedLength) {
  for (unsigned i = 0; i < sizeof kCompressedSignature; ++i)
    if (i >= size || head[i] != kCompressedSignature[i]) return 0;
  *expandedLength = 0;
  if (size >= kCompressedHeaderSize)
    for (unsigned i = 0; i < 4; ++i)
      *expandedLength |= static_cast<uint32_t>(head[10 + i]) << (8 * i);
  return 1;
}

// LZOpenFileA(path, OFSTRUCT, style): a handle of 0 or more, or a negative LZERROR value.
int Open(const char* path, unsigned style);
// LZCopy: the number of bytes written, or a negative LZERROR value.
int32_t Copy(int source, int dest);
// LZClose; a negative handle is ignored.
void Close(int handle);

}  // namespace lzx
