// The setup.exe format: the digest, the trailer, and the header fields a signer rewrites.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/payload_format.h"
#include "pack/sha256.h"

namespace {

std::string Hex(const unsigned char* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string Sum(const std::string& text, size_t piece) {
  pack::Sha256 sum;
  for (size_t at = 0; at < text.size(); at += piece) {
    sum.Add(text.data() + at, std::min(piece, text.size() - at));
  }
  unsigned char digest[pack::kDigestSize];
  sum.Finish(digest);
  return Hex(digest, sizeof digest);
}

TEST(Sha256, KnownSumsWhateverThePiecesAdded) {
  struct Case {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(1000)}) {
      if (c.text.size() > 1000 && piece < 64) continue;
      EXPECT_EQ(Sum(c.text, piece), c.digest) << c.text.size() << " bytes by " << piece;
    }
  }
}

TEST(PackTrailer, RoundTripsAndRefusesWhatDoesNotAddUp) {
  pack::Trailer written;
  written.cabinet_offset = 4096;
  written.cabinet_size = 1000;
  written.command_size = 16;
  for (size_t i = 0; i < pack::kDigestSize; ++i) written.digest[i] = static_cast<unsigned char>(i);
  unsigned char bytes[pack::kTrailerSize];
  pack::WriteTrailer(written, bytes);

  pack::Trailer read;
  ASSERT_TRUE(pack::ReadTrailer(bytes, 4096 + 1000 + 16, &read));
  EXPECT_EQ(read.cabinet_offset, 4096u);
  EXPECT_EQ(read.cabinet_size, 1000u);
  EXPECT_EQ(read.command_size, 16u);
  EXPECT_EQ(Hex(read.digest, 32), Hex(written.digest, 32));

  // The trailer must begin exactly where the command block ends.
  EXPECT_FALSE(pack::ReadTrailer(bytes, 4096 + 1000 + 24, &read));
  unsigned char damaged[pack::kTrailerSize];
  struct Change {
    size_t at;
    unsigned char value;
  } changes[] = {{0, 'X'}, {7, '2'}, {pack::kTrailerFlagsAt, 1}, {pack::kTrailerCabinetSizeAt, 0}};
  for (const Change& change : changes) {
    std::copy(bytes, bytes + sizeof bytes, damaged);
    damaged[change.at] = change.value;
    EXPECT_FALSE(pack::ReadTrailer(damaged, 4096 + 1000 + 16, &read)) << change.at;
  }
  // An offset that wraps round cannot add up to the trailer's place.
  pack::Trailer wrapping = written;
  wrapping.cabinet_offset = 0xFFFFFF00u;
  wrapping.cabinet_size = 0x200;
  pack::WriteTrailer(wrapping, damaged);
  EXPECT_FALSE(pack::ReadTrailer(damaged, 0x100 + 16, &read));
}

// The headers of a small PE32 or PE32+ image, with the security directory set.
std::vector<unsigned char> Headers(uint16_t magic, uint32_t certificates_at) {
  std::vector<unsigned char> head(1024, 0);
  head[0] = 'M';
  head[1] = 'Z';
  head[60] = 0x80;
  head[0x80] = 'P';
  head[0x81] = 'E';
  size_t optional = 0x80 + 24;
  head[optional] = static_cast<unsigned char>(magic);
  head[optional + 1] = static_cast<unsigned char>(magic >> 8);
  size_t directories = optional + (magic == 0x10b ? 96 : 112);
  head[directories - 4] = 16;
  for (int i = 0; i < 4; ++i)
    head[directories + 32 + i] = static_cast<unsigned char>(certificates_at >> (8 * i));
  head[directories + 36] = 0x10;
  for (int i = 0; i < 4; ++i) head[optional + 64 + i] = 0xAB;  // a checksum
  return head;
}

TEST(PackSignedFields, FoundInBothImageKindsAndReadAsZerosInTheSum) {
  for (uint16_t magic : {uint16_t(0x10b), uint16_t(0x20b)}) {
    std::vector<unsigned char> head = Headers(magic, 0x2000);
    pack::SignedFields fields;
    ASSERT_TRUE(pack::ReadSignedFields(head.data(), head.size(), &fields)) << magic;
    EXPECT_EQ(fields.checksum_at, 0x80u + 24 + 64);
    EXPECT_EQ(fields.security_entry_at, 0x80u + 24 + (magic == 0x10b ? 96 : 112) + 32);
    EXPECT_EQ(fields.certificates_at, 0x2000u);
    EXPECT_EQ(fields.certificates_size, 0x10u);

    // The same file unsigned sums the same, in one piece or in odd pieces.
    std::vector<unsigned char> unsigned_head = Headers(magic, 0);
    for (int i = 0; i < 4; ++i) unsigned_head[fields.checksum_at + i] = 0;
    unsigned char whole[32], pieces[32];
    pack::Sha256 one;
    pack::AddImageBytes(&one, unsigned_head.data(), unsigned_head.size(), 0, fields);
    one.Finish(whole);
    pack::Sha256 several;
    for (size_t at = 0; at < head.size(); at += 37) {
      size_t take = std::min<size_t>(37, head.size() - at);
      pack::AddImageBytes(&several, head.data() + at, take, at, fields);
    }
    several.Finish(pieces);
    EXPECT_EQ(Hex(whole, 32), Hex(pieces, 32));

    // Any other byte counts.
    head[fields.checksum_at - 1] ^= 1;
    pack::Sha256 changed;
    pack::AddImageBytes(&changed, head.data(), head.size(), 0, fields);
    changed.Finish(pieces);
    EXPECT_NE(Hex(whole, 32), Hex(pieces, 32));
  }
}

TEST(PackSignedFields, RefusesWhatIsNoImage) {
  std::vector<unsigned char> head = Headers(0x10b, 0);
  pack::SignedFields fields;
  std::vector<unsigned char> no_mz = head;
  no_mz[0] = 'X';
  std::vector<unsigned char> no_pe = head;
  no_pe[0x80] = 'N';
  std::vector<unsigned char> rom = Headers(0x107, 0);
  std::vector<unsigned char> far_pe = head;
  far_pe[60] = 0xFF;
  far_pe[61] = 0xFF;
  far_pe[62] = 0xFF;
  far_pe[63] = 0xFF;
  for (const auto* bytes : {&no_mz, &no_pe, &rom, &far_pe}) {
    EXPECT_FALSE(pack::ReadSignedFields(bytes->data(), bytes->size(), &fields));
  }
  EXPECT_FALSE(pack::ReadSignedFields(head.data(), 0x100, &fields));
}

}  // namespace
