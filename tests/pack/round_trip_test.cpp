// A packed medium comes back whole: cabextract unpacks the same tree from the cabinet inside
// setup.exe, and --list names every file with its size and the command the stub runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "pack/payload_format.h"
#include "pack_test_support.h"

namespace {

using packtest::ReadFile;

// Every file under `folder` with its bytes, named relative to it.
std::map<std::string, std::string> Tree(const std::string& folder) {
  // Only regular files count, so an empty folder leaves no trace in the map, while an empty file
  // appears with an empty string.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[std::filesystem::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  }
  return files;
}

// Reads a little-endian number: the bytes 00 8C 02 00 give 0x00028C00. Going through unsigned char
// keeps bytes from 0x80 up from being sign-extended. The caller makes sure that four bytes follow
// `at`.
uint32_t Read32(const std::string& bytes, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(PackRoundTrip, CabextractUnpacksTheMediumFromSetupExe) {
  std::string stub = packtest::FixtureProgram("stub-i686.exe");
  if (stub.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stub stand-in";
  // With "none" the bytes are stored as they are, so a failure there points at the cabinet's
  // structure and not at the compression.
  for (const char* compression : {"mszip", "none"}) {
    packtest::ScratchFolder scratch;
    packtest::MakeMedium(scratch / "medium", "MZ not really a program");
    packtest::ToolRun run = packtest::RunPack({"--stub", stub, "--compression", compression, "-o",
                                               scratch / "setup.exe", scratch / "medium"});
    ASSERT_EQ(run.status, 0) << run.err;

    std::string setup = ReadFile(scratch / "setup.exe");
    // Without this check a shorter file would make the subtraction below wrap around.
    ASSERT_GT(setup.size(), pack::kTrailerSize);
    std::string trailer = setup.substr(setup.size() - pack::kTrailerSize);
    uint32_t cabinet_at = Read32(trailer, pack::kTrailerCabinetOffsetAt);
    uint32_t cabinet_size = Read32(trailer, pack::kTrailerCabinetSizeAt);
    // compare also takes the lengths into account, so 0 means that the cabinet begins exactly
    // where the stub's file ends.
    EXPECT_EQ(setup.compare(0, cabinet_at, ReadFile(stub)), 0) << "the stub comes first, as it is";
    // A PE file's certificate table starts on an 8-byte boundary; a file of such a length can take
    // a signature right at its end.
    EXPECT_EQ(setup.size() % 8, 0u);
    packtest::WriteFile(scratch / "payload.cab", setup.substr(cabinet_at, cabinet_size));
    packtest::ToolRun unpack = packtest::RunProgram(
        {"cabextract", "-q", "-d", scratch / "unpacked", scratch / "payload.cab"});
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    // Comparing whole maps catches a missing file, an extra one, a changed name and changed bytes
    // alike. The medium includes an empty file and a name beyond ASCII.
    EXPECT_EQ(Tree(scratch / "unpacked"), Tree(scratch / "medium")) << compression;
  }
}

TEST(PackRoundTrip, ListShowsTheCommandAndEveryFileWithItsSize) {
  std::string stub = packtest::FixtureProgram("stub-i686.exe");
  if (stub.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stub stand-in";
  packtest::ScratchFolder scratch;
  packtest::MakeMedium(scratch / "medium", "MZ not really a program");
  packtest::WriteFile(scratch / "medium/bin/Setup Helper.exe", "helper");
  // The installer is given in other case and with a slash, to be matched to bin/Setup Helper.exe
  // in the medium. The space in its name and the one inside the --args value travel as they are,
  // since no shell splits them.
  packtest::ToolRun run = packtest::RunPack({"--stub", stub, "--installer", "BIN/setup helper.exe",
                                             "--args", "/s:answers.ini --quiet", "-o",
                                             scratch / "setup.exe", scratch / "medium"});
  ASSERT_EQ(run.status, 0) << run.err;

  packtest::ToolRun list = packtest::RunPack({"--list", scratch / "setup.exe"});
  EXPECT_EQ(list.status, 0) << list.err;
  // The installer as the cabinet names it, whatever case and separator were given.
  EXPECT_NE(list.out.find("installer:   bin\\Setup Helper.exe\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("arguments:   /s:answers.ini --quiet\n"), std::string::npos);
  // No --compression was given, so this is the default one.
  EXPECT_NE(list.out.find("MSZIP"), std::string::npos);
  EXPECT_NE(list.out.find("the file is whole"), std::string::npos);
  for (const auto& [name, bytes] : Tree(scratch / "medium")) {
    std::string cabinet_name = name;
    std::replace(cabinet_name.begin(), cabinet_name.end(), '/', '\\');
    // For files/deeper/empty.dat the line is "0  files\deeper\empty.dat". It is searched for as a
    // part of the output, so padding before the size does not matter, and the line end makes sure
    // the name stops there.
    std::string line = std::to_string(bytes.size()) + "  " + cabinet_name + "\n";
    EXPECT_NE(list.out.find(line), std::string::npos) << line << list.out;
  }
}

}  // namespace
