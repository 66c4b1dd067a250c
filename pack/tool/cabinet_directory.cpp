/*
 * Reads a cabinet's header, the first folder's compression and the file entries straight from
 * their bytes, without unpacking. The header is checked against the size the caller expects before
 * any offset from it is used, and all offsets in it count from the cabinet's start, not the
 * file's. The entries are then loaded in one block and walked in order, since each one's length
 * depends on its name.
 */
#include "pack/tool/cabinet_directory.h"

#include <algorithm>

namespace packtool {
namespace {

// Puts the little-endian bytes together one by one, so host byte order and alignment do not
// matter.
uint32_t Read32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Read16(const unsigned char* p) {
  return uint16_t(p[0] | (p[1] << 8));
}

constexpr size_t kHeaderSize = 36;
constexpr uint16_t kReservePresent = 4;
constexpr size_t kFileEntrySize = 16;

bool ReadAt(FILE* file, uint64_t offset, size_t size, std::string* bytes) {
  bytes->assign(size, '\0');
  // fseek takes a long: 32 bits on Windows, enough for a setup.exe (under 4 GiB) read in parts.
  if (fseek(file, 0, SEEK_SET) != 0) return false;
  uint64_t left = offset;
  while (left > 0) {
    // Steps of at most 1 GiB fit a 32-bit long: offset 0x90000000 is reached by two steps of
    // 0x40000000 and one of 0x10000000.
    long step = left > 0x40000000 ? 0x40000000 : long(left);
    if (fseek(file, step, SEEK_CUR) != 0) return false;
    left -= uint64_t(step);
  }
  return fread(&(*bytes)[0], 1, size, file) == size;
}

}  // namespace

bool ReadCabinetDirectory(FILE* file, uint64_t offset, uint32_t size, CabinetDirectory* directory,
                          std::string* problem) {
  std::string header;
  if (size < kHeaderSize || !ReadAt(file, offset, kHeaderSize, &header) ||
      header.compare(0, 4, "MSCF") != 0) {
    *problem = "the payload is not a cabinet";
    return false;
  }
  const auto* h = reinterpret_cast<const unsigned char*>(header.data());
  uint32_t files_at = Read32(h + 16);
  directory->folders = Read16(h + 26);
  uint16_t count = Read16(h + 28);
  uint16_t flags = Read16(h + 30);
  // An entry offset below the size also keeps size - files_at from wrapping further down.
  if (Read32(h + 8) != size || files_at >= size) {
    *problem = "the cabinet's header does not match its size";
    return false;
  }
  // The first folder entry follows the header and its reserved areas.
  uint32_t folder_at = kHeaderSize;
  if (flags & kReservePresent) {
    std::string reserve;
    if (!ReadAt(file, offset + kHeaderSize, 4, &reserve)) return false;
    // The 4 bytes hold the reserved sizes, the header's first: with 20 reserved bytes the folder
    // entry starts at 36 + 4 + 20 = 60.
    folder_at += 4 + Read16(reinterpret_cast<const unsigned char*>(reserve.data()));
  }
  if (flags & 3) {
    *problem = "the cabinet is part of a set; setup.exe holds one whole cabinet";
    return false;
  }
  std::string folder;
  if (directory->folders > 0 && folder_at + 8 <= size &&
      ReadAt(file, offset + folder_at, 8, &folder)) {
    // The low four bits are the method; the higher ones hold its parameters, so 0x1503 gives 3,
    // LZX.
    directory->compression =
        Read16(reinterpret_cast<const unsigned char*>(folder.data()) + 6) & 0xF;
  }
  // A name is at most 256 bytes with its NUL.
  uint64_t most = uint64_t(count) * (kFileEntrySize + 256);
  // An upper bound, cut at the cabinet's end: two files read at most 2 * (16 + 256) = 544 bytes,
  // which may run on into the data after the entries.
  size_t span = size_t(std::min<uint64_t>(most, size - files_at));
  std::string entries;
  if (!ReadAt(file, offset + files_at, span, &entries)) {
    *problem = "cannot read the cabinet's file entries";
    return false;
  }
  size_t at = 0;
  for (uint16_t i = 0; i < count; ++i) {
    // An entry needs its 16 fixed bytes and at least the NUL of its name, hence >= and not >.
    if (at + kFileEntrySize >= entries.size()) {
      *problem = "the cabinet's file entries run past its end";
      return false;
    }
    const auto* e = reinterpret_cast<const unsigned char*>(entries.data()) + at;
    CabinetEntry entry;
    entry.size = Read32(e);
    size_t name_at = at + kFileEntrySize;
    size_t end = entries.find('\0', name_at);
    if (end == std::string::npos) {
      *problem = "the cabinet's file entries run past its end";
      return false;
    }
    entry.name = entries.substr(name_at, end - name_at);
    directory->files.push_back(entry);
    at = end + 1;
  }
  return true;
}

const char* CompressionName(uint16_t compression) {
  static const char* const kNames[] = {"none", "MSZIP", "Quantum", "LZX"};
  return compression < 4 ? kNames[compression] : "unknown";
}

}  // namespace packtool
