// The SZDD expansion core: the header, the stream's ends, and the fast decoder against the
// format's item-by-item definition on streams of every shape, fed whole and in pieces.
#include "platform/host/szdd_reader.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Header(uint32_t length, char mode = 'A') {
  std::string header("SZDD\x88\xF0\x27\x33", 8);
  header += mode;
  header += '\0';
  for (int i = 0; i < 4; ++i) header += static_cast<char>(length >> (8 * i));
  return header;
}

bool AppendToString(void* context, const uint8_t* data, size_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
  return true;
}

// The format's definition: items one by one on a 4096-byte ring of spaces, writing from 4080.
std::string ReferenceExpand(const std::string& stream) {
  uint8_t ring[4096];
  memset(ring, ' ', sizeof ring);
  unsigned pos = 4096 - 16;
  std::string out;
  size_t i = 0;
  while (i < stream.size()) {
    unsigned flags = static_cast<uint8_t>(stream[i++]);
    for (int bit = 0; bit < 8 && i < stream.size(); ++bit, flags >>= 1) {
      if (flags & 1) {
        out += static_cast<char>(ring[pos] = static_cast<uint8_t>(stream[i++]));
        pos = (pos + 1) & 4095;
        continue;
      }
      if (i + 1 >= stream.size()) return out;
      unsigned low = static_cast<uint8_t>(stream[i]), high = static_cast<uint8_t>(stream[i + 1]);
      i += 2;
      unsigned from = low | (high & 0xF0) << 4;
      for (unsigned n = (high & 0x0F) + 3; n > 0; --n) {
        out += static_cast<char>(ring[pos] = ring[from]);
        pos = (pos + 1) & 4095;
        from = (from + 1) & 4095;
      }
    }
  }
  return out;
}

// A stream of `groups` random groups. Matches reach back 1 to 7, 8 to 15 and 16 to 30 bytes
// (the decoder's three ways of copying) and anywhere in the ring, the full 4096 included.
std::string RandomStream(uint32_t seed, int groups) {
  uint32_t state = seed;
  auto next = [&state](uint32_t range) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % range;
  };
  std::string stream;
  unsigned pos = 4096 - 16;
  for (int g = 0; g < groups; ++g) {
    unsigned flags = next(8) == 0 ? 0xFF : next(256);
    stream += static_cast<char>(flags);
    for (int bit = 0; bit < 8; ++bit) {
      if (flags >> bit & 1) {
        stream += static_cast<char>(next(4) == 0 ? 'a' + next(3) : next(256));
        pos = (pos + 1) & 4095;
        continue;
      }
      static const unsigned kReaches[] = {7, 15, 30, 4096};
      unsigned reach = kReaches[next(4)];
      unsigned distance = reach <= 30 ? 1 + next(reach) : 1 + next(4096);
      unsigned from = (pos - distance) & 4095;
      unsigned length = next(16);
      stream += static_cast<char>(from & 0xFF);
      stream += static_cast<char>((from >> 4 & 0xF0) | length);
      pos = (pos + length + 3) & 4095;
    }
  }
  return stream;
}

// Feeds `stream` as a file reader does: blocks of the given sizes in turn, each after the
// bytes the previous Feed left.
szdd::Status FeedInBlocks(const std::string& stream, uint32_t length,
                          const std::vector<size_t>& blockSizes, std::string* out) {
  szdd::Expander expander(length, AppendToString, out);
  std::string pending;
  size_t offset = 0, turn = 0;
  while (expander.status() == szdd::Status::kOk) {
    size_t block = std::min(blockSizes[turn++ % blockSizes.size()], stream.size() - offset);
    pending.append(stream, offset, block);
    offset += block;
    bool last = block == 0;
    size_t used =
        expander.Feed(reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), last);
    if (last) break;
    pending.erase(0, used);
  }
  return expander.Finish();
}

TEST(SzddHeader, ClassifiesTheFirstBytes) {
  const std::string good = Header(1234);
  struct Case {
    const char* name;
    std::string bytes;
    szdd::HeaderKind kind;
  } cases[] = {
      {"empty", "", szdd::HeaderKind::kPlain},
      {"text", "Hello, world, more than 14 bytes", szdd::HeaderKind::kPlain},
      {"half the signature", good.substr(0, 4), szdd::HeaderKind::kPlain},
      {"last signature byte differs", good.substr(0, 7) + "4" + good.substr(8),
       szdd::HeaderKind::kPlain},
      {"signature only", good.substr(0, 8), szdd::HeaderKind::kTruncated},
      {"one byte short", good.substr(0, 13), szdd::HeaderKind::kTruncated},
      {"mode B", Header(1234, 'B'), szdd::HeaderKind::kUnknownMode},
      {"mode a", Header(1234, 'a'), szdd::HeaderKind::kUnknownMode},
      {"length 2 GiB", Header(0x80000000u), szdd::HeaderKind::kTooLarge},
      {"length 4 GiB - 1", Header(0xFFFFFFFFu), szdd::HeaderKind::kTooLarge},
      {"length 1234", good, szdd::HeaderKind::kCompressed},
      {"length 2 GiB - 1", Header(0x7FFFFFFF), szdd::HeaderKind::kCompressed},
  };
  for (const Case& c : cases) {
    uint32_t length = 0;
    EXPECT_EQ(c.kind, szdd::ReadHeader(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                       c.bytes.size(), &length))
        << c.name;
    if (c.kind == szdd::HeaderKind::kCompressed) {
      EXPECT_EQ(c.bytes == good ? 1234u : 0x7FFFFFFFu, length) << c.name;
    }
  }
}

TEST(SzddExpander, StreamEndsAndRingEdges) {
  struct Case {
    const char* name;
    std::string stream;
    uint32_t length;
    szdd::Status status;
    std::string output;
  } cases[] = {
      {"no data", "", 0, szdd::Status::kOk, ""},
      {"a flag byte with no items", std::string(1, '\0'), 0, szdd::Status::kOk, ""},
      {"one literal", "\x01x", 1, szdd::Status::kOk, "x"},
      {"ends inside a match", std::string("\x01x\xF0", 3), 1, szdd::Status::kDamaged, ""},
      // The write position itself is the oldest byte: a space before anything is written.
      {"match on the initial spaces", std::string("\x00\xF0\xF0", 3), 3, szdd::Status::kOk, "   "},
      {"one byte repeated by an overlapping match",
       "\x01"
       "a\xF0\xFF",
       19, szdd::Status::kOk, std::string(19, 'a')},
      {"length one short of the data", "\x01x", 0, szdd::Status::kDamaged, ""},
      {"length one over the data", "\x01x", 2, szdd::Status::kDamaged, ""},
  };
  for (const Case& c : cases) {
    std::string header = Header(c.length) + c.stream;
    std::string out;
    EXPECT_EQ(c.status, szdd::ExpandFile(reinterpret_cast<const uint8_t*>(header.data()),
                                         header.size(), AppendToString, &out))
        << c.name;
    EXPECT_EQ(c.output, out) << c.name;
  }
}

TEST(SzddExpander, MatchesTheDefinitionWholeAndInPieces) {
  const std::vector<std::vector<size_t>> feeds = {{1},    {2, 3, 5, 7}, {16, 17, 18},
                                                  {4096}, {100000, 1},  {1 << 20}};
  for (uint32_t seed : {1u, 2u, 3u}) {
    // About 1.5 MB of output: several of the decoder's 256 KiB blocks.
    std::string stream = RandomStream(seed, seed == 1 ? 2000 : 30000);
    std::string expected = ReferenceExpand(stream);
    std::string file = Header(static_cast<uint32_t>(expected.size())) + stream;
    std::string whole;
    ASSERT_EQ(szdd::Status::kOk, szdd::ExpandFile(reinterpret_cast<const uint8_t*>(file.data()),
                                                  file.size(), AppendToString, &whole))
        << seed;
    EXPECT_TRUE(whole == expected) << "seed " << seed;
    for (const std::vector<size_t>& feed : feeds) {
      if (feed[0] == 1 && seed != 1) continue;  // byte by byte once is enough
      std::string pieces;
      ASSERT_EQ(szdd::Status::kOk,
                FeedInBlocks(stream, static_cast<uint32_t>(expected.size()), feed, &pieces))
          << seed << " " << feed[0];
      EXPECT_TRUE(pieces == expected) << "seed " << seed << " feed " << feed[0];
    }
  }
}

TEST(SzddExpander, NeverWritesPastTheStatedLength) {
  std::string stream = RandomStream(7, 30000);
  std::string expected = ReferenceExpand(stream);
  ASSERT_GT(expected.size(), 1000000u);
  std::string file = Header(1000) + stream;
  std::string out;
  EXPECT_EQ(szdd::Status::kDamaged, szdd::ExpandFile(reinterpret_cast<const uint8_t*>(file.data()),
                                                     file.size(), AppendToString, &out));
  EXPECT_LE(out.size(), 1000u);
}

TEST(SzddExpander, AFailingSinkStopsTheExpansion) {
  std::string stream = RandomStream(9, 30000);
  std::string expected = ReferenceExpand(stream);
  std::string file = Header(static_cast<uint32_t>(expected.size())) + stream;
  int calls = 0;
  auto refuseSecond = [](void* context, const uint8_t*, size_t) {
    return ++*static_cast<int*>(context) < 2;
  };
  EXPECT_EQ(szdd::Status::kWriteFailed,
            szdd::ExpandFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                             refuseSecond, &calls));
  EXPECT_EQ(2, calls);
}

}  // namespace
