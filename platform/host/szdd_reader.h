// SZDD, the single-file compressed format of COMPRESS.EXE that the LZ expansion library reads.
//
// A file begins with a 14-byte header: the signature "SZDD" 88 F0 27 33, the mode byte 'A', the
// character the compressor dropped from the file name, and the expanded length (32-bit, little
// endian). LZSS data follows: a flag byte whose bits, lowest first, say whether each of the next
// eight items is a literal byte (1) or a match (0) of two bytes giving a 12-bit position in a
// 4096-byte ring and a 4-bit length minus 3. The ring starts filled with spaces, with the write
// position at 4096 - 16.
//
// This part is pure: no files, no allocation sized from the input. The caller feeds input in
// blocks and receives output in blocks through a sink.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace szdd {

constexpr size_t kHeaderSize = 14;
constexpr size_t kSignatureSize = 8;
// The largest expanded length that a 32-bit signed copy result can report.
constexpr uint32_t kMaxExpandedLength = 0x7FFFFFFF;
// A flag byte and eight two-byte matches: the most input one group of items takes.
constexpr size_t kMaxGroupInput = 17;

enum class HeaderKind {
  kPlain,        // no signature: an ordinary file
  kCompressed,   // a usable header
  kTruncated,    // the signature, then the file ends inside the header
  kUnknownMode,  // the signature with a mode other than 'A'
  kTooLarge,     // an expanded length above kMaxExpandedLength
};

// Classifies the first `size` bytes of a file (pass at least kHeaderSize when the file has
// them). For kCompressed, `*expandedLength` is the length the header states.
HeaderKind ReadHeader(const uint8_t* bytes, size_t size, uint32_t* expandedLength);

enum class Status {
  kOk,
  kDamaged,      // the data does not expand to exactly the stated length
  kWriteFailed,  // the sink refused a block
  kNoMemory,
};

// Receives expanded bytes; returns false to stop the expansion.
using Sink = bool (*)(void* context, const uint8_t* data, size_t size);

// Expands one compressed stream (the data after the header). The output must come to exactly
// the stated length: a stream that ends early, or that holds more than the header says, is
// damaged. Nothing beyond the stated length ever reaches the sink, but blocks before a fault
// have been written when it is found.
class Expander {
 public:
  Expander(uint32_t expandedLength, Sink sink, void* context);
  ~Expander();
  Expander(const Expander&) = delete;
  Expander& operator=(const Expander&) = delete;

  // Decodes from `data` and returns how many bytes it used. Unless `last`, it stops before a
  // group that might not be complete (fewer than kMaxGroupInput bytes left); the caller puts
  // the rest in front of its next block. With `last`, everything is used.
  size_t Feed(const uint8_t* data, size_t size, bool last);
  // After the last Feed: writes what is pending and checks the length.
  Status Finish();
  Status status() const { return status_; }

 private:
  bool Flush();
  const uint8_t* DecodeGroups(const uint8_t* in, const uint8_t* end);
  const uint8_t* DecodeTail(const uint8_t* in, const uint8_t* end);

  uint8_t* buffer_ = nullptr;  // the last 4096 bytes written, then the pending output
  size_t used_ = 0;            // end of the pending output in buffer_
  unsigned ringBase_ = 0;      // buffer_[i] is at ring position (i + ringBase_) % 4096
  uint64_t written_ = 0;
  uint32_t expandedLength_;
  Sink sink_;
  void* context_;
  Status status_ = Status::kOk;
};

// A whole file in memory, compressed or not, to the sink: what copying it through the LZ
// expansion library writes. kDamaged also covers a header that cannot be used.
Status ExpandFile(const uint8_t* data, size_t size, Sink sink, void* context);

}  // namespace szdd
