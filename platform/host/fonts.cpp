// Font resources on the host: there is no font system to load into, so the host keeps the list
// of loaded font files and records every call, in order, for tests to see.
//
// A file loads when it is a regular file inside the sandbox that begins like a TrueType or
// OpenType font: an sfnt version (0x00010000, "true", "OTTO") with at least one table whose
// directory fits the file, or a TrueType collection ("ttcf") whose font offsets fit the file and
// which adds as many fonts as it counts. Anything else adds no font, as AddFontResourceA fails
// on a file that is not a font.
#include "platform/fonts.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/file_store.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/tstring.h"

namespace host {
namespace {

// The sfnt header: version, number of tables, three search fields; then 16 bytes a table.
constexpr size_t kSfntHeaderSize = 12;
constexpr size_t kTableRecordSize = 16;
// The collection header: tag, version, number of fonts; then a 32-bit offset a font.
constexpr size_t kCollectionHeaderSize = 12;
constexpr size_t kFontOffsetSize = 4;

struct FontState {
  std::vector<FontCall> calls;
  std::vector<std::string> loaded;  // full Windows paths, once per load
};

FontState& State() {
  static FontState state;
  return state;
}

uint32_t BigEndian32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// How many fonts a file of `size` bytes holds by its header; 0 when it does not look like a font.
int CountFontsIn(const unsigned char* header, uint64_t size) {
  uint32_t tag = BigEndian32(header);
  if (tag == 0x00010000u || tag == 0x74727565u /* true */ || tag == 0x4F54544Fu /* OTTO */) {
    uint32_t tables = static_cast<uint32_t>(header[4]) << 8 | header[5];
    return tables > 0 && kSfntHeaderSize + uint64_t{tables} * kTableRecordSize <= size ? 1 : 0;
  }
  if (tag == 0x74746366u /* ttcf */) {
    uint32_t count = BigEndian32(header + 8);
    bool fits = kCollectionHeaderSize + uint64_t{count} * kFontOffsetSize <= size;
    return count > 0 && count <= INT32_MAX && fits ? static_cast<int>(count) : 0;
  }
  return 0;
}

// The font file's full path and how many fonts it adds, from the memory tree or the disk; false
// when the path reaches nothing.
bool Examine(const char* file, std::string* fullPath, int* fonts) {
  *fonts = 0;
  std::string head;
  uint64_t size = 0;
  if (!internal::Files().ReadHead(file, kSfntHeaderSize, fullPath, &head, &size)) return false;
  if (head.size() == kSfntHeaderSize)
    *fonts = CountFontsIn(reinterpret_cast<const unsigned char*>(head.data()), size);
  return true;
}

}  // namespace

const std::vector<FontCall>& RecordedFontCalls() {
  return State().calls;
}

const std::vector<std::string>& LoadedFonts() {
  return State().loaded;
}

namespace internal {

void ResetFonts() {
  State() = FontState();
}

}  // namespace internal
}  // namespace host

namespace fonts {

int Add(const char* file) {
  std::string full;
  int added = 0;
  if (host::Examine(file, &full, &added)) {
    for (int i = 0; i < added; ++i) host::State().loaded.push_back(full);
  }
  host::State().calls.push_back({host::FontCall::kAdd, file, added});
  return added;
}

// Removes one loaded font of the file, found by its full path without regard to case.
bool Remove(const char* file) {
  std::string full;
  int fonts;
  bool removed = false;
  if (host::Examine(file, &full, &fonts)) {
    std::vector<std::string>& loaded = host::State().loaded;
    for (auto it = loaded.begin(); it != loaded.end(); ++it) {
      if (EqualsNoCase(it->c_str(), full.c_str())) {
        loaded.erase(it);
        removed = true;
        break;
      }
    }
  }
  host::State().calls.push_back({host::FontCall::kRemove, file, removed ? 1 : 0});
  return removed;
}

void BroadcastChange() {
  host::State().calls.push_back({host::FontCall::kBroadcast, std::string(), 0});
}

}  // namespace fonts
