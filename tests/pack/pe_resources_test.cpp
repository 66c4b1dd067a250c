// The packer's PE resource reader and writer on their own: any tree (names, numbers, several
// languages) survives a write and a read, and an image cut short or damaged is refused or read
// without inventing anything.
#include "pack/tool/pe_resources.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>

#include "pack_test_support.h"

namespace {

using packtool::Resource;
using packtool::ResourceId;

ResourceId Number(uint16_t number) {
  ResourceId id;
  id.number = number;
  return id;
}

ResourceId Name(const std::u16string& name) {
  ResourceId id;
  id.named = true;
  id.name = name;
  return id;
}

bool SameResource(const Resource& a, const Resource& b) {
  return a.type == b.type && a.name == b.name && a.language == b.language &&
         a.codepage == b.codepage && a.data == b.data;
}

void Sort(std::vector<Resource>* resources) {
  std::sort(resources->begin(), resources->end(), [](const Resource& a, const Resource& b) {
    if (!(a.type == b.type)) return a.type < b.type;
    if (!(a.name == b.name)) return a.name < b.name;
    return a.language < b.language;
  });
}

TEST(PeResources, AnyTreeSurvivesAWriteAndARead) {
  for (const char* fixture : {"stub-i686.exe", "stub-x86_64.exe"}) {
    SCOPED_TRACE(fixture);
    std::string image = packtest::ReadFile(packtest::FixtureProgram(fixture));
    if (image.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stand-ins";
    std::vector<Resource> written = {
        {Number(24), Number(1), 0x409, 0, "<manifest/>"},
        {Number(16), Number(1), 0x409, 1252, std::string("version\0data", 12)},
        {Number(16), Number(1), 0x40E, 1250, "another language, odd length"},
        {Name(u"PRODUCT DATA"), Name(u"FIRST"), 0, 0, "a"},
        {Name(u"PRODUCT DATA"), Number(7), 0, 0, std::string(5000, 'x')},
        {Name(u"PRODUCT DATA"), Name(u"\u00c9L\u0150"), 0x40E, 0, "beyond ASCII"},
        {Number(3), Name(u"ICON"), 0, 0, ""},
    };
    std::string changed = image;
    std::string problem;
    ASSERT_TRUE(packtool::ReplaceResources(&changed, written, &problem)) << problem;
    std::vector<Resource> read;
    ASSERT_TRUE(packtool::ReadResources(changed, &read, &problem)) << problem;
    Sort(&written);
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(SameResource(read[i], written[i])) << i;
    // The old section stays where it was: the image before it is unchanged up to the headers.
    EXPECT_EQ(changed.compare(0x400, image.size() - 0x400, image, 0x400, image.size() - 0x400), 0);
  }
}

// Where the section named `name` lies in the file (0 when there is none).
size_t SectionAt(const std::string& image, const char* name) {
  auto u16 = [&image](size_t at) {
    return size_t(uint8_t(image[at]) | uint8_t(image[at + 1]) << 8);
  };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  size_t pe = u32(0x3C);
  size_t sections = pe + 24 + u16(pe + 20);
  for (size_t i = 0; i < u16(pe + 6); ++i) {
    if (image.compare(sections + 40 * i, strlen(name), name) == 0)
      return u32(sections + 40 * i + 20);
  }
  return 0;
}

TEST(PeResources, AnImageCutShortOrDamagedIsRefusedOrReadWithinIt) {
  std::string image = packtest::ReadFile(packtest::FixtureProgram("installer-i686.exe"));
  if (image.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stand-ins";
  std::vector<Resource> whole;
  std::string problem;
  ASSERT_TRUE(packtool::ReadResources(image, &whole, &problem)) << problem;
  ASSERT_EQ(whole.size(), 6u);  // two icons, two groups, the version, the manifest

  // A prefix holds the same bytes as the whole: whatever it yields is what the whole holds.
  int refused = 0;
  for (size_t size = 0; size < image.size(); size += 61) {
    std::vector<Resource> read;
    std::string reason;
    if (!packtool::ReadResources(image.substr(0, size), &read, &reason)) {
      EXPECT_FALSE(reason.empty());
      ++refused;
      continue;
    }
    for (const Resource& r : read) {
      EXPECT_TRUE(std::any_of(whole.begin(), whole.end(),
                              [&r](const Resource& w) { return SameResource(r, w); }))
          << "cut at " << size;
    }
  }
  EXPECT_GT(refused, 0);

  // Each byte of the headers and of the resource tree's directories and entries changed in
  // turn: counts, offsets and flags then point anywhere, and what is read still lies in the file.
  size_t tree = SectionAt(image, ".rsrc");
  ASSERT_GT(tree, 0u);
  std::vector<size_t> positions;
  for (size_t at = 0; at < 0x400; ++at) positions.push_back(at);
  for (size_t at = tree; at < tree + 400; ++at) positions.push_back(at);
  for (size_t at : positions) {
    std::string damaged = image;
    damaged[at] = char(damaged[at] ^ 0xFF);
    std::vector<Resource> read;
    std::string reason;
    if (!packtool::ReadResources(damaged, &read, &reason)) {
      EXPECT_FALSE(reason.empty());
      continue;
    }
    for (const Resource& r : read) {
      EXPECT_NE(damaged.find(r.data), std::string::npos) << "byte " << at << " changed";
    }
  }
}

}  // namespace
