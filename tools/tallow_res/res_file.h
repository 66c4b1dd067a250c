// Reader of compiled resource files (.res, the 32-bit format that rc and windres write), for
// tallow-res. Portable: it only checks and lists the records, and never trusts a size or an
// offset in the file before checking it against the file's length.
//
// A record is: DataSize and HeaderSize (DWORDs); the type and the name, each either 0xFFFF and
// a WORD ordinal or a zero-terminated UTF-16 text; padding to a DWORD boundary; DataVersion
// (DWORD), MemoryFlags and LanguageId (WORDs), Version and Characteristics (DWORDs); the data,
// HeaderSize bytes after the record's start; padding to a DWORD boundary. The first record is
// an empty one (both ordinals 0) that marks the 32-bit format.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace res {

// Longest resource type or name text accepted, in characters.
constexpr size_t kMaxNameLength = 255;
// Most resources one file may hold.
constexpr size_t kMaxEntries = 4096;

// A resource type or name: an ordinal, or an ASCII text upper-cased as the resource compiler
// does (Windows looks names up upper-cased).
struct ResId {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::string text;
};

struct ResEntry {
  ResId type;
  ResId name;
  uint16_t language = 0;
  size_t dataOffset = 0;  // from the start of the file
  uint32_t dataSize = 0;
};

// Statuses of ParseResFile.
enum ResStatus : int {
  kResOk = 0,
  kResNotResFile,    // too short, or no empty 32-bit marker record at the start
  kResTruncated,     // a record's header runs past the end of the file
  kResBadHeader,     // header size too small, misaligned, or not matching its fields
  kResBadId,         // an empty or unterminated text, or ordinal 0
  kResNameTooLong,   // a text longer than kMaxNameLength
  kResNonAsciiName,  // a text with a character outside ASCII
  kResBadData,       // data runs past the end of the file, or is empty
  kResBadPadding,    // the file ends inside the padding after a record
  kResNoResources,   // nothing after the marker record
  kResTooMany,       // more than kMaxEntries resources
};

// One line describing a status, for the tool's message.
const char* ResStatusText(int status);

// Lists the resources of the file image `data` of `size` bytes into `entries`. On failure
// returns the status and sets `*failureOffset` to the start of the record at fault.
int ParseResFile(const uint8_t* data, size_t size, std::vector<ResEntry>* entries,
                 size_t* failureOffset);

}  // namespace res
