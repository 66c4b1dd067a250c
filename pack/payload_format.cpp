/*
 * Turns the trailer into bytes and back, finds the header fields that signing rewrites, and feeds
 * file bytes to a digest with those fields zeroed. A check needs ReadSignedFields first:
 * certificates_at tells where the trailer of a signed file ends, and AddImageBytes works from the
 * offsets found. Numbers are handled byte by byte, so neither alignment nor the machine's byte
 * order matters. The running sum lives in the caller's Sha256.
 */
#include "pack/payload_format.h"

namespace pack {
namespace {

uint32_t Read32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Write32(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint16_t Read16(const unsigned char* p) {
  return uint16_t(p[0] | (p[1] << 8));
}

// Zeroes what of [field_at, field_at + field_size) falls in the chunk at offset.
void ZeroField(unsigned char* chunk, size_t size, uint64_t offset, uint32_t field_at,
               uint32_t field_size) {
  for (uint32_t i = 0; i < field_size; ++i) {
    uint64_t at = uint64_t(field_at) + i;
    if (at >= offset && at < offset + size) chunk[at - offset] = 0;
  }
}

}  // namespace

void WriteTrailer(const Trailer& trailer, unsigned char out[kTrailerSize]) {
  for (size_t i = 0; i < sizeof kTrailerMagic; ++i) out[kTrailerMagicAt + i] = kTrailerMagic[i];
  Write32(out + kTrailerCabinetOffsetAt, trailer.cabinet_offset);
  Write32(out + kTrailerCabinetSizeAt, trailer.cabinet_size);
  Write32(out + kTrailerCommandSizeAt, trailer.command_size);
  Write32(out + kTrailerFlagsAt, trailer.flags);
  for (size_t i = 0; i < kDigestSize; ++i) out[kTrailerDigestAt + i] = trailer.digest[i];
}

// The output is filled before the range checks, so its values may be used only after a true
// result.
bool ReadTrailer(const unsigned char in[kTrailerSize], uint32_t trailer_at, Trailer* trailer) {
  for (size_t i = 0; i < sizeof kTrailerMagic; ++i) {
    if (in[kTrailerMagicAt + i] != kTrailerMagic[i]) return false;
  }
  trailer->cabinet_offset = Read32(in + kTrailerCabinetOffsetAt);
  trailer->cabinet_size = Read32(in + kTrailerCabinetSizeAt);
  trailer->command_size = Read32(in + kTrailerCommandSizeAt);
  trailer->flags = Read32(in + kTrailerFlagsAt);
  for (size_t i = 0; i < kDigestSize; ++i) trailer->digest[i] = in[kTrailerDigestAt + i];
  // 64 bytes: a cabinet can never begin inside the DOS header.
  uint64_t end = uint64_t(trailer->cabinet_offset) + trailer->cabinet_size + trailer->command_size;
  // The three parts must meet exactly: a cabinet at 4096 of 1000 bytes and a 24-byte command block
  // need trailer_at 5120. The 64-bit sum keeps huge sizes from wrapping round to a match.
  return trailer->flags == 0 && trailer->cabinet_offset >= 64 && trailer->command_size >= 2 &&
         end == trailer_at;
}

bool ReadSignedFields(const unsigned char* head, size_t head_size, SignedFields* fields) {
  if (head_size < 64 || head[0] != 'M' || head[1] != 'Z') return false;
  uint32_t pe = Read32(head + 60);
  // Signature (4), file header (20), then the optional header.
  uint64_t optional = uint64_t(pe) + 24;
  // In 64 bits a huge pe cannot wrap below the bound, which also covers the 4 signature bytes at
  // pe.
  if (optional + 2 > head_size || Read32(head + pe) != 0x00004550) return false;
  uint16_t magic = Read16(head + optional);
  uint64_t directories;
  if (magic == 0x10b) {
    directories = optional + 96;
  } else if (magic == 0x20b) {
    directories = optional + 112;
  } else {
    return false;
  }
  uint64_t count_at = directories - 4;
  // Entry 4 of 8 bytes each, so at least 5 must be declared. For PE32 with pe 128: optional 152,
  // directories 248, count at 244, entry at 280.
  uint64_t security = directories + 4 * 8;
  if (security + 8 > head_size || Read32(head + count_at) < 5) return false;
  fields->checksum_at = static_cast<uint32_t>(optional + 64);
  fields->security_entry_at = static_cast<uint32_t>(security);
  fields->certificates_at = Read32(head + security);
  fields->certificates_size = Read32(head + security + 4);
  return true;
}

void AddImageBytes(Sha256* sum, const unsigned char* data, size_t size, uint64_t offset,
                   const SignedFields& fields) {
  // The fields lie in the first kilobyte: only a chunk that reaches them is copied.
  uint64_t fields_end = uint64_t(fields.security_entry_at) + 8;
  // With the entry at 280, fields_end is 288: chunks at 0 and 256 are copied, and the rest from
  // 512 is added directly.
  while (size > 0 && offset < fields_end) {
    unsigned char chunk[256];
    size_t take = size < sizeof chunk ? size : sizeof chunk;
    for (size_t i = 0; i < take; ++i) chunk[i] = data[i];
    ZeroField(chunk, take, offset, fields.checksum_at, 4);
    ZeroField(chunk, take, offset, fields.security_entry_at, 8);
    sum->Add(chunk, take);
    data += take;
    size -= take;
    offset += take;
  }
  if (size > 0) sum->Add(data, size);
}

}  // namespace pack
