// The shell-link reader: the forms other shells write, and damaged, truncated, lying or foreign
// bytes, which it refuses without reading outside them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>

#include "platform/host/shell_link_file.h"
#include "tests/host/host_test_files.h"
#include "tests/host/shell_link_test_support.h"

namespace {

using host::ShellLinkProperties;
using shell_link_test::ExpectSameLink;
using shell_link_test::Get32;
using shell_link_test::Link;
using shell_link_test::Put16;
using shell_link_test::Put32;
using shell_link_test::Read;

// Saved by Wine 8's shell (IShellLinkA's set calls, then IPersistFile::Save) in a prefix whose
// ANSI code page is Windows-1252: an item ID list, LinkInfo, UTF-16 texts that count their NUL.
const char kWineSavedFile[] = TALLOW_TEST_DATA_DIR "/wine_saved_shortcut.lnk";
ShellLinkProperties WineSavedProperties() {
  return Link("C:\\Programme\\Caf\xe9\\sample.exe", "-x \"a b\" \x80\x9c", "C:\\Programme\\Caf\xe9",
              "Beschreibung \xfc\xdf \x80", "C:\\Programme\\Caf\xe9\\sample.ico", 2,
              host::kShellLinkShowMinNoActive);
}

// Flags and sizes of the format, for assembling the forms our writer does not make.
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasName = 0x04;
constexpr uint32_t kHasRelativePath = 0x08;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kIsUnicode = 0x80;
constexpr size_t kHeaderSize = 0x4C;
constexpr size_t kSignatureSize = 20;  // the header's size and the class identifier

std::string U16(uint32_t value) {
  std::string bytes(2, '\0');
  Put16(&bytes, 0, value);
  return bytes;
}

std::string U32(uint32_t value) {
  std::string bytes(4, '\0');
  Put32(&bytes, 0, value);
  return bytes;
}

std::string Header(uint32_t flags) {
  std::string header(kHeaderSize, '\0');
  std::string start =
      U32(kHeaderSize) + std::string("\x01\x14\x02\0\0\0\0\0\xc0\0\0\0\0\0\0\x46", 16) + U32(flags);
  header.replace(0, start.size(), start);
  Put32(&header, 0x3C, host::kShellLinkShowNormal);
  return header;
}

// A LinkInfo block with a local base path (with a volume) or a network share's name, or both.
std::string LinkInfo(uint32_t headerSize, const char* base, const char* net, const char* suffix) {
  std::string body;
  uint32_t flags = 0, volumeAt = 0, baseAt = 0, netAt = 0;
  if (base) {
    flags |= 1;
    volumeAt = headerSize + static_cast<uint32_t>(body.size());
    body += U32(0x11) + U32(3) + U32(0x1234) + U32(0x10) + std::string(1, '\0');
    baseAt = headerSize + static_cast<uint32_t>(body.size());
    body += std::string(base) + std::string(1, '\0');
  }
  if (net) {
    flags |= 2;
    netAt = headerSize + static_cast<uint32_t>(body.size());
    std::string name = std::string(net) + std::string(1, '\0');
    body += U32(0x14 + static_cast<uint32_t>(name.size())) + U32(0) + U32(0x14) + U32(0) + U32(0) +
            name;
  }
  uint32_t suffixAt = headerSize + static_cast<uint32_t>(body.size());
  body += std::string(suffix) + std::string(1, '\0');
  std::string header = U32(headerSize + static_cast<uint32_t>(body.size())) + U32(headerSize) +
                       U32(flags) + U32(volumeAt) + U32(baseAt) + U32(netAt) + U32(suffixAt);
  header.resize(headerSize, '\0');
  return header + body;
}

std::string Utf16Text(std::initializer_list<uint16_t> units) {
  std::string text = U16(static_cast<uint32_t>(units.size()));
  for (uint16_t unit : units) text += U16(unit);
  return text;
}

std::string Written(const ShellLinkProperties& link) {
  std::string bytes;
  EXPECT_EQ(host::WriteShellLink(link, &bytes), host::kShellLinkOk);
  return bytes;
}

ShellLinkProperties Full() {
  return Link("C:\\a.exe", "-a", "C:\\w", "desc", "C:\\a.ico", 1, host::kShellLinkShowMaximized);
}

// A result that is not the default, to show that a failed read resets it.
ShellLinkProperties Stale() {
  return Link("stale", "stale", "stale", "stale", "stale", 9, 9);
}

TEST(ShellLinkReader, ReadsWhatWinesShellSaved) {
  std::string bytes = host_test::ReadFile(kWineSavedFile);
  ShellLinkProperties read;
  ASSERT_EQ(Read(bytes, &read), host::kShellLinkOk);
  ExpectSameLink(read, WineSavedProperties(), "saved by Wine");
}

TEST(ShellLinkReader, ReadsTargetsNamedByLinkInfoInEachForm) {
  struct Case {
    const char* name;
    std::string linkInfo;
    const char* target;
  } cases[] = {
      {"local path and suffix", LinkInfo(0x1C, "C:\\Program Files\\", nullptr, "app.exe"),
       "C:\\Program Files\\app.exe"},
      {"header with UTF-16 offsets", LinkInfo(0x24, "C:\\app.exe", nullptr, ""), "C:\\app.exe"},
      {"network share", LinkInfo(0x1C, nullptr, "\\\\server\\share", "dir\\app.exe"),
       "\\\\server\\share\\dir\\app.exe"},
      {"network share ending in a backslash", LinkInfo(0x1C, nullptr, "\\\\server\\share\\", "a"),
       "\\\\server\\share\\a"},
      {"network share alone", LinkInfo(0x1C, nullptr, "\\\\server\\share", ""),
       "\\\\server\\share"},
      {"mapped drive with its share: the local path wins",
       LinkInfo(0x1C, "N:\\", "\\\\server\\share", "app.exe"), "N:\\app.exe"},
      {"neither", LinkInfo(0x1C, nullptr, nullptr, ""), ""},
  };
  for (const Case& c : cases) {
    std::string bytes = Header(kHasLinkInfo) + c.linkInfo + U32(0);
    ShellLinkProperties read;
    ASSERT_EQ(Read(bytes, &read), host::kShellLinkOk) << c.name;
    EXPECT_EQ(read.target, c.target) << c.name;
  }
}

TEST(ShellLinkReader, TurnsUtf16TextsIntoWindows1252) {
  // A, euro, e acute, oe, a macron (not in the code page), a surrogate pair, the undefined 0x81,
  // the C1 control U+0080 (0x80 is the euro), Z; then a NUL that ends the text.
  std::string bytes =
      Header(kHasName | kHasRelativePath | kHasArguments | kIsUnicode) +
      Utf16Text({'A', 0x20AC, 0xE9, 0x153, 0x101, 0xD83D, 0xDE00, 0x81, 0x80, 'Z', 0, 'x'}) +
      Utf16Text({'.', '\\', 'a'}) + Utf16Text({'-', 'a'}) + U32(0);
  ShellLinkProperties read;
  ASSERT_EQ(Read(bytes, &read), host::kShellLinkOk);
  EXPECT_EQ(read.description, "A\x80\xe9\x9c??\x81?Z");
  EXPECT_EQ(read.arguments, "-a");  // read after the relative path, which is not a property
  EXPECT_EQ(read.target, "");
}

TEST(ShellLinkReader, SkipsExtraDataBlocksAndIgnoresWhatFollowsTheEnd) {
  std::string bytes = Written(Full());
  bytes.resize(bytes.size() - 4);
  bytes += U32(12) + U32(0xA0000003) + U32(0) + U32(0) + "trailing";
  ShellLinkProperties read;
  ASSERT_EQ(Read(bytes, &read), host::kShellLinkOk);
  ExpectSameLink(read, Full(), "extra data");
}

TEST(ShellLinkReader, RefusesEveryTruncation) {
  const std::string files[] = {Written(Full()), host_test::ReadFile(kWineSavedFile)};
  for (const std::string& file : files) {
    ASSERT_GT(file.size(), kHeaderSize);
    for (size_t size = 0; size < file.size(); ++size) {
      ShellLinkProperties read = Stale();
      EXPECT_NE(Read(file.substr(0, size), &read), host::kShellLinkOk) << size;
      EXPECT_TRUE(read == ShellLinkProperties()) << size;
    }
  }
}

TEST(ShellLinkReader, RefusesCountsSizesAndOffsetsThatLie) {
  const std::string ours = Written(Full());
  const size_t info = kHeaderSize;    // LinkInfo, right after our header
  const size_t volume = info + 0x1C;  // its VolumeID
  const size_t path = volume + 0x11;  // the target, then its NUL and the empty suffix's NUL
  const size_t pathEnd = path + Full().target.size();
  const size_t texts = pathEnd + 2;
  const size_t end = ours.size() - 4;  // the terminal block

  const std::string wine = host_test::ReadFile(kWineSavedFile);
  ASSERT_GT(wine.size(), kHeaderSize + 4);
  const size_t idList = kHeaderSize;
  const uint32_t idListSize =
      static_cast<unsigned char>(wine[idList]) | static_cast<unsigned char>(wine[idList + 1]) << 8;
  const size_t wineInfo = idList + 2 + idListSize;
  const size_t wineTexts = wineInfo + Get32(wine, wineInfo);

  enum Width { k16, k32 };
  struct Case {
    const char* name;
    const std::string* file;
    size_t at;
    Width width;
    uint32_t value;
    int status;
  } cases[] = {
      {"header size", &ours, 0, k32, 0x4D, host::kShellLinkNotALink},
      {"class identifier", &ours, 4, k32, 0x00021402, host::kShellLinkNotALink},
      {"LinkInfo past the end", &ours, info, k32, 0xFFFFFFFF, host::kShellLinkDamaged},
      {"LinkInfo smaller than its header", &ours, info, k32, 0x1B, host::kShellLinkDamaged},
      {"LinkInfo ending inside the path", &ours, info, k32, uint32_t(path - info + 3),
       host::kShellLinkDamaged},
      {"LinkInfo header between its two sizes", &ours, info + 4, k32, 0x20,
       host::kShellLinkDamaged},
      {"LinkInfo header past LinkInfo", &ours, info + 4, k32, 0x1000, host::kShellLinkDamaged},
      {"VolumeID past LinkInfo", &ours, info + 12, k32, 0x1000, host::kShellLinkDamaged},
      {"VolumeID inside LinkInfo's header", &ours, info + 12, k32, 4, host::kShellLinkDamaged},
      {"VolumeID of its header alone", &ours, volume, k32, 0x10, host::kShellLinkDamaged},
      {"VolumeID past LinkInfo's end", &ours, volume, k32, 0x1000, host::kShellLinkDamaged},
      {"volume label past VolumeID", &ours, volume + 12, k32, 0x11, host::kShellLinkDamaged},
      {"local path past LinkInfo", &ours, info + 16, k32, 0x1000, host::kShellLinkDamaged},
      {"local path inside LinkInfo's header", &ours, info + 16, k32, 8, host::kShellLinkDamaged},
      {"local path and suffix without a NUL", &ours, pathEnd, k16, 0x7878, host::kShellLinkDamaged},
      {"suffix past LinkInfo", &ours, info + 24, k32, 0xFFFFFFFF, host::kShellLinkDamaged},
      {"network flag without a network link", &ours, info + 8, k32, 3, host::kShellLinkDamaged},
      {"ID list flag without an ID list", &ours, 0x14, k32, Get32(ours, 0x14) | 1,
       host::kShellLinkDamaged},
      {"text count past the end", &ours, texts, k16, 0xFFFF, host::kShellLinkDamaged},
      {"extra-data block smaller than its header", &ours, end, k32, 5, host::kShellLinkDamaged},
      {"extra-data block past the end", &ours, end, k32, 0x100, host::kShellLinkDamaged},
      {"ID list past the end", &wine, idList, k16, 0xFFFF, host::kShellLinkDamaged},
      {"ID list without its terminator", &wine, idList, k16, idListSize - 2,
       host::kShellLinkDamaged},
      {"ID list item past the list", &wine, idList + 2, k16, idListSize + 2,
       host::kShellLinkDamaged},
      {"ID list item of one byte", &wine, idList + 2, k16, 1, host::kShellLinkDamaged},
      {"UTF-16 count past the end", &wine, wineTexts, k16, 0x7FFF, host::kShellLinkDamaged},
  };
  for (const Case& c : cases) {
    std::string bytes = *c.file;
    ASSERT_LE(c.at + (c.width == k16 ? 2 : 4), bytes.size()) << c.name;
    if (c.width == k16) {
      Put16(&bytes, c.at, c.value);
    } else {
      Put32(&bytes, c.at, c.value);
    }
    ShellLinkProperties read = Stale();
    EXPECT_EQ(Read(bytes, &read), c.status) << c.name;
    EXPECT_TRUE(read == ShellLinkProperties()) << c.name;
  }
}

TEST(ShellLinkReader, RefusesAFileLargerThanTheLimit) {
  std::string bytes = Written(Full());
  bytes.resize(host::kShellLinkMaxFile, '\0');
  ShellLinkProperties read;
  EXPECT_EQ(Read(bytes, &read), host::kShellLinkOk);
  bytes.push_back('\0');
  EXPECT_EQ(Read(bytes, &read), host::kShellLinkTooLarge);
}

// Whatever it is given, the reader either refuses it and leaves the default properties, or
// reads texts no longer than what it was given.
void ExpectBoundedResult(const std::string& bytes, const std::string& what) {
  ShellLinkProperties read = Stale();
  int status = Read(bytes, &read);
  if (status != host::kShellLinkOk) {
    EXPECT_TRUE(read == ShellLinkProperties()) << what;
    return;
  }
  for (const std::string* text :
       {&read.target, &read.arguments, &read.workingDirectory, &read.description, &read.iconPath}) {
    EXPECT_LE(text->size(), bytes.size()) << what;
  }
}

TEST(ShellLinkReader, SurvivesGarbageAndFlippedBytes) {
  std::mt19937 random(20240601);
  auto byte = [&random] { return static_cast<char>(random() & 0xFF); };

  for (int round = 0; round < 300; ++round) {
    std::string garbage(random() % 2048, '\0');
    for (char& c : garbage) c = byte();
    if (!garbage.empty() && garbage[0] == kHeaderSize) garbage[0] = 0;
    ShellLinkProperties read = Stale();
    EXPECT_EQ(Read(garbage, &read), host::kShellLinkNotALink);
    EXPECT_TRUE(read == ShellLinkProperties());
    // The same garbage behind a shell-link header, with every structure flagged.
    std::string flagged = Header(0xFF) + garbage;
    ExpectBoundedResult(flagged, "garbage after a header");
  }

  const std::string files[] = {Written(Full()), host_test::ReadFile(kWineSavedFile)};
  for (const std::string& file : files) {
    for (int round = 0; round < 3000; ++round) {
      std::string bytes = file;
      for (int flips = 1 + random() % 8; flips > 0; --flips) {
        bytes[kSignatureSize + random() % (bytes.size() - kSignatureSize)] = byte();
      }
      ExpectBoundedResult(bytes, "flipped bytes");
    }
  }
}

}  // namespace
