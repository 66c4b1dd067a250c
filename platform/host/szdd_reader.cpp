#include "platform/host/szdd_reader.h"

#include <stdlib.h>
#include <string.h>

namespace szdd {
namespace {

constexpr uint8_t kSignature[kSignatureSize] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr uint8_t kModeA = 'A';

constexpr size_t kRingSize = 4096;
constexpr unsigned kRingMask = kRingSize - 1;
constexpr unsigned kRingStart = kRingSize - 16;
constexpr size_t kMaxMatch = 18;
// Output handed to the sink at a time; also what a slow sink costs in calls.
constexpr size_t kBlockSize = 256 * 1024;
constexpr size_t kMaxGroupOutput = 8 * kMaxMatch;
// Matches are copied in 8-byte pieces, three of them whatever the length, so a copy may
// write this far past its end (into space that later output overwrites).
constexpr size_t kCopySpill = 24;
constexpr size_t kBufferSize = kRingSize + kBlockSize + kMaxGroupOutput + kCopySpill;

inline void Copy8(uint8_t* dst, const uint8_t* src) {
  uint64_t piece;
  memcpy(&piece, src, 8);
  memcpy(dst, &piece, 8);
}

}  // namespace

HeaderKind ReadHeader(const uint8_t* bytes, size_t size, uint32_t* expandedLength) {
  if (size < kSignatureSize || memcmp(bytes, kSignature, kSignatureSize) != 0) {
    return HeaderKind::kPlain;
  }
  if (size < kHeaderSize) return HeaderKind::kTruncated;
  if (bytes[8] != kModeA) return HeaderKind::kUnknownMode;
  uint32_t length = static_cast<uint32_t>(bytes[10]) | static_cast<uint32_t>(bytes[11]) << 8 |
                    static_cast<uint32_t>(bytes[12]) << 16 | static_cast<uint32_t>(bytes[13]) << 24;
  if (length > kMaxExpandedLength) return HeaderKind::kTooLarge;
  *expandedLength = length;
  return HeaderKind::kCompressed;
}

Expander::Expander(uint32_t expandedLength, Sink sink, void* context)
    : expandedLength_(expandedLength), sink_(sink), context_(context) {
  buffer_ = static_cast<uint8_t*>(malloc(kBufferSize));
  if (!buffer_) {
    status_ = Status::kNoMemory;
    return;
  }
  // The output is kept in a straight line behind the ring's previous 4096 bytes, so a match
  // is a copy from a fixed distance back; before any output those bytes are the ring's spaces.
  memset(buffer_, ' ', kRingSize);
  used_ = kRingSize;
  ringBase_ = (kRingStart - kRingSize) & kRingMask;
}

Expander::~Expander() {
  free(buffer_);
}

bool Expander::Flush() {
  size_t pending = used_ - kRingSize;
  if (pending == 0) return true;
  if (written_ + pending > expandedLength_) {
    status_ = Status::kDamaged;
    return false;
  }
  if (!sink_(context_, buffer_ + kRingSize, pending)) {
    status_ = Status::kWriteFailed;
    return false;
  }
  written_ += pending;
  memmove(buffer_, buffer_ + pending, kRingSize);
  ringBase_ = (ringBase_ + static_cast<unsigned>(pending)) & kRingMask;
  used_ = kRingSize;
  return true;
}

// Whole groups while a complete one is sure to be there: no bounds check per item.
const uint8_t* Expander::DecodeGroups(const uint8_t* in, const uint8_t* end) {
  uint8_t* const out = buffer_;
  size_t n = used_;
  const unsigned base = ringBase_;
  while (end - in >= static_cast<ptrdiff_t>(kMaxGroupInput) && n < kRingSize + kBlockSize) {
    unsigned flags = *in++;
    if (flags == 0xFF) {
      memcpy(out + n, in, 8);
      in += 8;
      n += 8;
      continue;
    }
    for (int item = 0; item < 8; ++item, flags >>= 1) {
      if (flags & 1) {
        out[n++] = *in++;
        continue;
      }
      unsigned low = in[0], high = in[1];
      in += 2;
      unsigned position = low | (high & 0xF0) << 4;
      size_t length = (high & 0x0F) + 3;
      // How far back the ring position lies; 0 means the oldest byte, a full ring back.
      size_t distance = (n + base - position) & kRingMask;
      if (distance == 0) distance = kRingSize;
      uint8_t* dst = out + n;
      const uint8_t* src = dst - distance;
      if (distance >= 8) {
        // Each piece reads only bytes written before it, as the byte-wise copy would.
        Copy8(dst, src);
        Copy8(dst + 8, src + 8);
        Copy8(dst + 16, src + 16);
      } else {
        for (size_t i = 0; i < length; ++i) dst[i] = src[i];
      }
      n += length;
    }
  }
  used_ = n;
  return in;
}

// The last bytes of the stream, checked item by item. The stream may end where a flag byte or
// an item would start; ending inside a match leaves a byte that means nothing.
const uint8_t* Expander::DecodeTail(const uint8_t* in, const uint8_t* end) {
  while (in < end) {
    if (used_ >= kRingSize + kBlockSize && !Flush()) return end;
    uint8_t* const out = buffer_;
    unsigned flags = *in++;
    for (int item = 0; item < 8 && in < end; ++item, flags >>= 1) {
      if (flags & 1) {
        out[used_++] = *in++;
        continue;
      }
      if (end - in < 2) {
        status_ = Status::kDamaged;
        return end;
      }
      unsigned low = in[0], high = in[1];
      in += 2;
      unsigned position = low | (high & 0xF0) << 4;
      size_t length = (high & 0x0F) + 3;
      size_t distance = (used_ + ringBase_ - position) & kRingMask;
      if (distance == 0) distance = kRingSize;
      for (size_t i = 0; i < length; ++i, ++used_) out[used_] = out[used_ - distance];
    }
  }
  return end;
}

size_t Expander::Feed(const uint8_t* data, size_t size, bool last) {
  const uint8_t* in = data;
  const uint8_t* end = data + size;
  while (status_ == Status::kOk) {
    in = DecodeGroups(in, end);
    if (used_ >= kRingSize + kBlockSize) {
      if (!Flush()) break;
      continue;
    }
    if (last) in = DecodeTail(in, end);
    break;
  }
  return last ? size : static_cast<size_t>(in - data);
}

Status Expander::Finish() {
  if (status_ == Status::kOk && written_ + (used_ - kRingSize) != expandedLength_) {
    status_ = Status::kDamaged;
  }
  if (status_ == Status::kOk) Flush();
  return status_;
}

Status ExpandFile(const uint8_t* data, size_t size, Sink sink, void* context) {
  uint32_t expandedLength = 0;
  switch (ReadHeader(data, size, &expandedLength)) {
    case HeaderKind::kPlain:
      return size == 0 || sink(context, data, size) ? Status::kOk : Status::kWriteFailed;
    case HeaderKind::kCompressed:
      break;
    default:
      return Status::kDamaged;
  }
  Expander expander(expandedLength, sink, context);
  expander.Feed(data + kHeaderSize, size - kHeaderSize, true);
  return expander.Finish();
}

}  // namespace szdd
