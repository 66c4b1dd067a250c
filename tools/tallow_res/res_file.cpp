/*
 * Walks a compiled resource file held in memory and lists where each resource's data lies, without
 * copying that data. ParseResFile checks the marker record, then calls ReadRecord in a loop;
 * ReadRecord checks one header, has ReadId read the type and then the name, and hands back where
 * the next record starts. Positions are offsets from the start of the image, and sizes read from
 * the file are compared with the bytes left before they are added to an offset.
 */
#include "tools/tallow_res/res_file.h"

namespace res {

namespace {

// Fixed fields after the name: DataVersion, MemoryFlags, LanguageId, Version, Characteristics.
constexpr size_t kTrailerSize = 16;
// The two size fields at a record's start.
constexpr size_t kSizeFields = 8;
// Header of the marker record: the size fields, two ordinals, the fixed fields.
constexpr size_t kMarkerHeaderSize = 32;
constexpr uint16_t kOrdinalFlag = 0xFFFF;

uint16_t Word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Dword(const uint8_t* p) {
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
  // overflow int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// Rounds up to a multiple of 4: 33 gives 36, and 36 stays. Rounding file offsets works for fields
// inside a record because records start on multiples of 4.
size_t AlignUp(size_t offset) {
  return (offset + 3) & ~static_cast<size_t>(3);
}

// Reads a type or name at `*pos`, which stays before `end`; moves `*pos` past it.
int ReadId(const uint8_t* data, size_t* pos, size_t end, ResId* id) {
  if (end - *pos < 2) return kResBadHeader;
  uint16_t first = Word(data + *pos);
  if (first == kOrdinalFlag) {
    if (end - *pos < 4) return kResBadHeader;
    id->isOrdinal = true;
    id->ordinal = Word(data + *pos + 2);
    *pos += 4;
    return kResOk;
  }
  id->isOrdinal = false;
  id->text.clear();
  for (;;) {
    if (end - *pos < 2) return kResBadId;  // no terminator inside the header
    uint16_t unit = Word(data + *pos);
    *pos += 2;
    if (unit == 0) break;
    if (unit >= 0x80) return kResNonAsciiName;
    // The terminator is tested first, so a text of exactly 255 characters passes and a 256th
    // fails.
    if (id->text.size() == kMaxNameLength) return kResNameTooLong;
    char c = static_cast<char>(unit);
    id->text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return id->text.empty() ? kResBadId : kResOk;
}

bool IsMarker(const uint8_t* data, size_t size) {
  // The size test must come first, as it guards the reads after it.
  return size >= kMarkerHeaderSize && Dword(data) == 0 && Dword(data + 4) == kMarkerHeaderSize &&
         Word(data + 8) == kOrdinalFlag && Word(data + 10) == 0 &&
         Word(data + 12) == kOrdinalFlag && Word(data + 14) == 0;
}

// Reads the record at `start` into `entry` and sets `*next` to where the next one begins.
int ReadRecord(const uint8_t* data, size_t size, size_t start, ResEntry* entry, size_t* next) {
  if (size - start < kSizeFields) return kResTruncated;
  uint32_t dataSize = Dword(data + start);
  uint32_t headerSize = Dword(data + start + 4);
  // The minimum is 8 + 4 + 4 + 16 = 32; an ordinal takes 4 bytes, and so does a one-character text
  // with its terminator.
  if (headerSize % 4 != 0 || headerSize < kSizeFields + 4 + 4 + kTrailerSize) return kResBadHeader;
  if (headerSize > size - start) return kResTruncated;
  size_t headerEnd = start + headerSize;
  size_t pos = start + kSizeFields;
  int status = ReadId(data, &pos, headerEnd, &entry->type);
  if (status == kResOk) status = ReadId(data, &pos, headerEnd, &entry->name);
  if (status != kResOk) return status;
  if ((entry->type.isOrdinal && entry->type.ordinal == 0) ||
      (entry->name.isOrdinal && entry->name.ordinal == 0)) {
    return kResBadId;
  }
  pos = AlignUp(pos);
  // The header must fit exactly: an ordinal type and the name "AB" end at 8 + 4 + 6 = 18, padded
  // to 20, so only a header size of 36 passes.
  if (pos > headerEnd || headerEnd - pos != kTrailerSize) return kResBadHeader;
  entry->language = Word(data + pos + 6);
  if (dataSize == 0 || dataSize > size - headerEnd) return kResBadData;
  entry->dataOffset = headerEnd;
  entry->dataSize = dataSize;
  size_t end = headerEnd + dataSize;
  // Data ending at 69 puts the next record at 72. A file of 69 bytes is accepted too, but one of
  // 70 or 71 is not.
  size_t padded = AlignUp(end);
  if (padded > size) {
    // The last record may end the file without its padding; nothing else may.
    if (end != size) return kResBadPadding;
    padded = size;
  }
  *next = padded;
  return kResOk;
}

}  // namespace

const char* ResStatusText(int status) {
  switch (status) {
    case kResOk:
      return "no error";
    case kResNotResFile:
      return "not a 32-bit compiled resource file";
    case kResTruncated:
      return "a resource header runs past the end of the file";
    case kResBadHeader:
      return "a resource header has a wrong size";
    case kResBadId:
      return "a resource type or name is empty, unterminated or 0";
    case kResNameTooLong:
      return "a resource type or name is too long";
    case kResNonAsciiName:
      return "a resource type or name is not ASCII";
    case kResBadData:
      return "resource data is empty or runs past the end of the file";
    case kResBadPadding:
      return "the file ends inside the padding after a resource";
    case kResNoResources:
      return "the file holds no resources";
    case kResTooMany:
      return "the file holds too many resources";
    default:
      return "unknown error";
  }
}

int ParseResFile(const uint8_t* data, size_t size, std::vector<ResEntry>* entries,
                 size_t* failureOffset) {
  entries->clear();
  *failureOffset = 0;
  if (!IsMarker(data, size)) return kResNotResFile;
  size_t pos = kMarkerHeaderSize;
  // Ends because an accepted record advances by at least 33 bytes, a 32-byte header and one of
  // data.
  while (pos < size) {
    if (entries->size() == kMaxEntries) {
      *failureOffset = pos;
      return kResTooMany;
    }
    ResEntry entry;
    size_t next = 0;
    int status = ReadRecord(data, size, pos, &entry, &next);
    if (status != kResOk) {
      *failureOffset = pos;
      // Entries read before the failure stay in the list, so callers must check the status.
      return status;
    }
    entries->push_back(entry);
    pos = next;
  }
  return entries->empty() ? kResNoResources : kResOk;
}

}  // namespace res
