// The compiled-resource reader of tallow-res against well-formed and malformed files.
#include "tools/tallow_res/res_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace res {
namespace {

using Bytes = std::vector<uint8_t>;

void PutWord(Bytes* b, uint32_t v) {
  b->push_back(v & 0xFF);
  b->push_back((v >> 8) & 0xFF);
}
void PutDword(Bytes* b, uint32_t v) {
  PutWord(b, v & 0xFFFF);
  PutWord(b, v >> 16);
}
void PutAt(Bytes* b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[offset + i] = (v >> (8 * i)) & 0xFF;
}
void Pad(Bytes* b) {
  while (b->size() % 4) b->push_back(0);
}

// A type or name as the resource compiler writes it: "#n" an ordinal, else UTF-16 text whose
// units are the text's bytes.
void PutId(Bytes* b, const std::string& id) {
  if (!id.empty() && id[0] == '#') {
    PutWord(b, 0xFFFF);
    PutWord(b, std::stoul(id.substr(1)));
    return;
  }
  for (unsigned char c : id) PutWord(b, c);
  PutWord(b, 0);
}

// One record, padded; `dataSize` bytes of data 'a', 'b', ...
void PutRecord(Bytes* b, const std::string& type, const std::string& name, uint16_t language,
               uint32_t dataSize) {
  size_t start = b->size();
  PutDword(b, dataSize);
  PutDword(b, 0);  // header size, set below
  PutId(b, type);
  PutId(b, name);
  Pad(b);
  PutDword(b, 0);      // DataVersion
  PutWord(b, 0x1030);  // MemoryFlags
  PutWord(b, language);
  PutDword(b, 0);  // Version
  PutDword(b, 0);  // Characteristics
  PutAt(b, start + 4, static_cast<uint32_t>(b->size() - start));
  for (uint32_t i = 0; i < dataSize; ++i) b->push_back('a' + i % 26);
  Pad(b);
}

Bytes Marker() {
  Bytes b;
  PutRecord(&b, "#0", "#0", 0, 0);
  return b;
}

// The marker, a dialog named "product_e" (5 bytes of data, so the file ends with padding) and
// an ordinal-named string block.
Bytes GoodFile() {
  Bytes b = Marker();
  PutRecord(&b, "#5", "product_e", 0x409, 5);
  PutRecord(&b, "#6", "#1", 0x40E, 8);
  return b;
}

TEST(ResFileTest, ListsEveryRecordAfterTheMarker) {
  Bytes b = GoodFile();
  std::vector<ResEntry> entries;
  size_t offset = 99;
  ASSERT_EQ(ParseResFile(b.data(), b.size(), &entries, &offset), kResOk);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].type.isOrdinal);
  EXPECT_EQ(entries[0].type.ordinal, 5);
  EXPECT_FALSE(entries[0].name.isOrdinal);
  EXPECT_EQ(entries[0].name.text, "PRODUCT_E");  // upper-cased, as Windows looks names up
  EXPECT_EQ(entries[0].language, 0x409);
  EXPECT_EQ(entries[0].dataSize, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + entries[0].dataOffset, 5),
            "abcde");
  EXPECT_TRUE(entries[1].name.isOrdinal);
  EXPECT_EQ(entries[1].name.ordinal, 1);
  EXPECT_EQ(entries[1].language, 0x40E);
  EXPECT_EQ(entries[1].dataOffset + 8, b.size());
}

TEST(ResFileTest, TheLastRecordMayEndTheFileWithoutItsPadding) {
  Bytes b = Marker();
  PutRecord(&b, "#10", "#7", 0, 5);
  b.resize(b.size() - 3);
  std::vector<ResEntry> entries;
  size_t offset = 0;
  EXPECT_EQ(ParseResFile(b.data(), b.size(), &entries, &offset), kResOk);
  EXPECT_EQ(entries.size(), 1u);
}

struct MalformedCase {
  const char* name;
  Bytes bytes;
  int status;
  size_t offset;  // of the record at fault
};

// Offsets in GoodFile(): the marker is 32 bytes; the dialog's record starts at 32 with its
// header (8 + 4 + 20 for "product_e" + 16 = 48 bytes) and 5 + 3 bytes of data, so the string
// block's record starts at 88.
constexpr size_t kFirst = 32;
constexpr size_t kSecond = 88;

Bytes Edited(size_t offset, uint32_t value) {
  Bytes b = GoodFile();
  PutAt(&b, offset, value);
  return b;
}
Bytes Cut(size_t size) {
  Bytes b = GoodFile();
  b.resize(size);
  return b;
}
Bytes WithRecord(const std::string& type, const std::string& name, uint32_t dataSize = 4) {
  Bytes b = Marker();
  PutRecord(&b, type, name, 0, dataSize);
  return b;
}
Bytes WithTrailingBytes(size_t count) {
  Bytes b = GoodFile();
  b.insert(b.end(), count, 0);
  return b;
}

std::vector<MalformedCase> MalformedCases() {
  // A name of 20 characters whose header ends right after its last one, before its terminator.
  Bytes unterminated = Marker();
  PutRecord(&unterminated, "#5", "ABCDEFGHIJKLMNOPQRST", 0, 4);
  PutAt(&unterminated, kFirst + 4, 8 + 4 + 40);
  Bytes sixteenBit = {0xFF, 5, 0, 0xFF, 1, 0, 0x30, 0x10, 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
  Bytes longName = WithRecord("#5", std::string(kMaxNameLength + 1, 'N'));
  Bytes hugeData = Edited(kFirst, 0xFFFFFFF0);
  return {
      {"empty file", {}, kResNotResFile, 0},
      {"16-bit .res file", sixteenBit, kResNotResFile, 0},
      {"marker cut short", Cut(31), kResNotResFile, 0},
      {"marker with data", Edited(0, 4), kResNotResFile, 0},
      {"marker only", Marker(), kResNoResources, 0},
      {"size fields cut short", Cut(kFirst + 6), kResTruncated, kFirst},
      {"header past the end", Cut(kFirst + 40), kResTruncated, kFirst},
      {"header size not aligned", Edited(kFirst + 4, 46), kResBadHeader, kFirst},
      {"header size too small", Edited(kFirst + 4, 8), kResBadHeader, kFirst},
      {"header size too large for its fields", Edited(kFirst + 4, 52), kResBadHeader, kFirst},
      {"header size short of its fields", Edited(kFirst + 4, 44), kResBadHeader, kFirst},
      {"header size 4 GB", Edited(kFirst + 4, 0xFFFFFFFC), kResTruncated, kFirst},
      {"unterminated name", unterminated, kResBadId, kFirst},
      {"empty name", WithRecord("#5", ""), kResBadId, kFirst},
      {"type ordinal 0", WithRecord("#0", "#1"), kResBadId, kFirst},
      {"name ordinal 0", WithRecord("#5", "#0"), kResBadId, kFirst},
      {"name too long", longName, kResNameTooLong, kFirst},
      {"name not ASCII", WithRecord("#5", "CAF\xC9"), kResNonAsciiName, kFirst},
      {"data past the end", Edited(kFirst, 200), kResBadData, kFirst},
      {"data size 4 GB", hugeData, kResBadData, kFirst},
      {"empty data", WithRecord("#5", "#1", 0), kResBadData, kFirst},
      {"second record cut short", Cut(kSecond + 20), kResTruncated, kSecond},
      {"file ends inside padding", Cut(kSecond - 2), kResBadPadding, kFirst},
      {"stray bytes after the last record", WithTrailingBytes(4), kResTruncated, kSecond + 40},
  };
}

TEST(ResFileTest, MalformedFilesAreRefusedAtTheRecordAtFault) {
  for (const MalformedCase& c : MalformedCases()) {
    SCOPED_TRACE(c.name);
    std::vector<ResEntry> entries;
    size_t offset = 12345;
    EXPECT_EQ(ParseResFile(c.bytes.data(), c.bytes.size(), &entries, &offset), c.status);
    EXPECT_EQ(offset, c.offset);
    EXPECT_STRNE(ResStatusText(c.status), "unknown error");
  }
}

TEST(ResFileTest, EveryCutOfAGoodFileIsRefusedOrReadWithinItsBounds) {
  Bytes good = GoodFile();
  for (size_t size = 0; size < good.size(); ++size) {
    SCOPED_TRACE(size);
    // A copy of exactly `size` bytes, so the sanitizers see any read past it.
    Bytes cut(good.begin(), good.begin() + size);
    std::vector<ResEntry> entries;
    size_t offset = 0;
    int status = ParseResFile(cut.data(), cut.size(), &entries, &offset);
    if (status == kResOk) {
      for (const ResEntry& e : entries) EXPECT_LE(e.dataOffset + e.dataSize, size);
    }
  }
}

TEST(ResFileTest, TooManyRecordsAreRefused) {
  Bytes b = Marker();
  for (size_t i = 0; i <= kMaxEntries; ++i) PutRecord(&b, "#10", "#1", 0, 4);
  std::vector<ResEntry> entries;
  size_t offset = 0;
  EXPECT_EQ(ParseResFile(b.data(), b.size(), &entries, &offset), kResTooMany);
  EXPECT_EQ(offset, kFirst + kMaxEntries * 36);
}

}  // namespace
}  // namespace res
