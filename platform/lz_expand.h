// The LZ expansion library: copies a file, expanding it when it is stored in the compressed
// format of Microsoft's COMPRESS (SZDD), unchanged otherwise.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/handles.h"
#include "platform/owned.h"

namespace lzx {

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

// The installer opens its files itself and hands them to the library: the library's own open
// (LZOpenFileA) holds 128 bytes of path and searches for a relative name elsewhere.

// LZInit on a file opened for reading at its first byte: a handle of 0 or more that owns the
// file from then on (Close closes it), or a negative LZERROR value with the file closed.
int InitSource(FileHandle file);
// A destination for Copy: `path` created, or emptied when it exists, with no limit on its
// length but the system's. A handle of 0 or more, or a negative LZERROR value.
int CreateTarget(const char* path);
// LZCopy: the number of bytes written, or a negative LZERROR value.
int32_t Copy(int source, int dest);
// LZClose on a source; a negative handle is ignored.
void Close(int source);
struct SourceCloser {
  static constexpr int kNull = -1;
  static void Close(int source) { lzx::Close(source); }
};
// A source of InitSource, closed on every path out of its scope.
using OwnedSource = TOwned<int, SourceCloser>;
// Closes a destination of CreateTarget: false when its last bytes could not be written.
bool CloseTarget(int target);

}  // namespace lzx
