// setup.exe carries the installer's icons and version information and keeps the stub's
// manifest. The resources are read back from setup.exe by binutils' windres, a reader
// independent of the packer's.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "pack_test_support.h"
#include "tools/tallow_res/res_file.h"

namespace {

// (type, name, language) of numbered resources, and their bytes.
using Key = std::tuple<int, int, int>;
using ResourceMap = std::map<Key, std::string>;

constexpr int kIcon = 3, kGroupIcon = 14, kVersion = 16, kManifest = 24;

// The resources of a Windows program, as windres of the program's architecture reads them.
ResourceMap ReadWithWindres(const std::string& windres, const std::string& program,
                            const std::string& scratch) {
  std::string res = scratch + "/read.res";
  packtest::ToolRun run = packtest::RunProgram({windres, "-i", program, "-O", "res", "-o", res});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string bytes = packtest::ReadFile(res);
  std::vector<res::ResEntry> entries;
  size_t failed_at = 0;
  int status = res::ParseResFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 &entries, &failed_at);
  EXPECT_EQ(status, res::kResOk) << res::ResStatusText(status);
  ResourceMap resources;
  for (const res::ResEntry& e : entries) {
    EXPECT_TRUE(e.type.isOrdinal && e.name.isOrdinal);
    resources[Key(e.type.ordinal, e.name.ordinal, e.language)] =
        bytes.substr(e.dataOffset, e.dataSize);
  }
  return resources;
}

ResourceMap OfType(const ResourceMap& resources, std::initializer_list<int> types) {
  ResourceMap chosen;
  for (const auto& [key, bytes] : resources) {
    for (int type : types) {
      if (std::get<0>(key) == type) chosen[key] = bytes;
    }
  }
  return chosen;
}

TEST(PackResources, SetupExeTakesTheInstallersIconAndVersionAndKeepsTheStubsManifest) {
  std::string installer = packtest::FixtureProgram("installer-i686.exe");
  if (installer.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stand-ins";
  for (const char* arch : {"i686", "x86_64"}) {
    SCOPED_TRACE(arch);
    std::string stub = packtest::FixtureProgram(std::string("stub-") + arch + ".exe");
    std::string windres = std::string(arch) + "-w64-mingw32-windres";
    packtest::ScratchFolder scratch;
    packtest::MakeMedium(scratch / "medium", packtest::ReadFile(installer));
    packtest::ToolRun run =
        packtest::RunPack({"--stub", stub, "-o", scratch / "setup.exe", scratch / "medium"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    ResourceMap from_installer = ReadWithWindres(windres, installer, scratch.path());
    ResourceMap from_stub = ReadWithWindres(windres, stub, scratch.path());
    ResourceMap setup = ReadWithWindres(windres, scratch / "setup.exe", scratch.path());
    // Two icon groups using one image each, the version, and the stub's manifest alone.
    ResourceMap expected = OfType(from_installer, {kIcon, kGroupIcon, kVersion});
    EXPECT_EQ(OfType(expected, {kGroupIcon}).size(), 2u);
    EXPECT_EQ(OfType(expected, {kIcon}).size(), 2u);
    EXPECT_EQ(OfType(expected, {kVersion}).size(), 1u);
    ResourceMap manifest = OfType(from_stub, {kManifest});
    ASSERT_EQ(manifest.size(), 1u);
    expected.insert(manifest.begin(), manifest.end());
    EXPECT_EQ(setup, expected);

    // It is still whole, and the packed medium still holds the installer as it was.
    EXPECT_EQ(packtest::RunPack({"--list", scratch / "setup.exe"}).status, 0);
  }
}

// A copy of the installer stand-in whose resource directory points far outside the file.
std::string WithDamagedResources(const std::string& image) {
  std::string damaged = image;
  auto u32 = [&damaged](size_t at) {
    return uint32_t(uint8_t(damaged[at])) | uint32_t(uint8_t(damaged[at + 1])) << 8 |
           uint32_t(uint8_t(damaged[at + 2])) << 16 | uint32_t(uint8_t(damaged[at + 3])) << 24;
  };
  size_t resource_entry = u32(0x3C) + 24 + 96 + 2 * 8;  // PE32: the third data directory
  damaged[resource_entry + 3] = 0x70;
  return damaged;
}

TEST(PackResources, AnInstallerWithoutALookLeavesTheStubAsItIs) {
  std::string installer = packtest::FixtureProgram("installer-i686.exe");
  std::string stub = packtest::FixtureProgram("stub-i686.exe");
  if (installer.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stand-ins";
  struct Case {
    const char* what;
    std::string image;
    const char* warning;
  } cases[] = {
      {"a program with a manifest alone", packtest::ReadFile(stub), nullptr},
      {"not a program", "#!/bin/sh\n", nullptr},
      {"a program whose resources lie outside it",
       WithDamagedResources(packtest::ReadFile(installer)),
       "warning: the installer's icon and version information are not copied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    packtest::ScratchFolder scratch;
    packtest::MakeMedium(scratch / "medium", c.image);
    packtest::ToolRun run =
        packtest::RunPack({"--stub", stub, "-o", scratch / "setup.exe", scratch / "medium"});
    ASSERT_EQ(run.status, 0) << run.err;
    if (c.warning) {
      EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
    std::string stub_image = packtest::ReadFile(stub);
    EXPECT_EQ(packtest::ReadFile(scratch / "setup.exe").compare(0, stub_image.size(), stub_image),
              0);
  }
}

}  // namespace
