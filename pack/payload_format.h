// The layout of a setup.exe, shared by the packer that writes it and the stub that reads it:
//
//   the stub's PE image | cabinet | command block | trailer | [Authenticode certificate table]
//
// The cabinet holds the medium. The command block names the installer inside the medium and the
// arguments put before the ones setup.exe is given: "name\0arguments\0", padded with NULs so
// that the file up to the end of the trailer is a multiple of 8 bytes (a signer would otherwise
// pad before its certificate table and move the trailer away from where the stub looks).
//
// The trailer ends where the certificate table begins (the PE security directory gives its file
// offset), or at the end of the file when setup.exe is not signed. Its digest is SHA-256 over
// the whole file before the digest field, reading the two header fields a signer rewrites (the
// PE checksum and the security directory entry) as zeros: one changed byte anywhere outside
// the signature fails it, whether or not the file is signed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pack/sha256.h"

namespace pack {

constexpr unsigned char kTrailerMagic[8] = {'T', 'L', 'W', 'P', 'A', 'C', 'K', '1'};
constexpr size_t kTrailerSize = 56;
// Where each field of the trailer lies, little endian.
constexpr size_t kTrailerMagicAt = 0;
constexpr size_t kTrailerCabinetOffsetAt = 8;
constexpr size_t kTrailerCabinetSizeAt = 12;
constexpr size_t kTrailerCommandSizeAt = 16;
constexpr size_t kTrailerFlagsAt = 20;  // no flags are defined: 0
constexpr size_t kTrailerDigestAt = 24;

struct Trailer {
  uint32_t cabinet_offset = 0;
  uint32_t cabinet_size = 0;
  uint32_t command_size = 0;
  uint32_t flags = 0;
  unsigned char digest[kDigestSize] = {};
};

void WriteTrailer(const Trailer& trailer, unsigned char out[kTrailerSize]);
// False unless the magic is there, flags are 0 and the cabinet and the command block lie
// between the image headers and the trailer, which begins at trailer_at.
bool ReadTrailer(const unsigned char in[kTrailerSize], uint32_t trailer_at, Trailer* trailer);

// The header fields of a PE image that signing rewrites, as file offsets.
struct SignedFields {
  uint32_t checksum_at = 0;        // 4 bytes
  uint32_t security_entry_at = 0;  // 8 bytes: the certificate table's file offset and size
  uint32_t certificates_at = 0;    // 0 when the image is not signed
  uint32_t certificates_size = 0;
};

// Reads the fields from the first bytes of the file (the DOS and PE headers; 1 KiB is plenty).
// False when these are not the headers of a PE32 or PE32+ image.
bool ReadSignedFields(const unsigned char* head, size_t head_size, SignedFields* fields);

// Adds bytes of the file to the sum, reading the signed fields as zeros. offset is the position
// of data[0] in the file.
void AddImageBytes(Sha256* sum, const unsigned char* data, size_t size, uint64_t offset,
                   const SignedFields& fields);

}  // namespace pack
