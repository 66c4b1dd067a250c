// The digest tallow-pack stores covers the whole setup.exe: --list finds one changed byte in
// any part of it.
#include <gtest/gtest.h>

#include "pack/payload_format.h"
#include "pack_test_support.h"

namespace {

// The places to damage are worked out from the order of the parts in an unsigned setup.exe: the
// stub, the cabinet, the command block, the trailer. The installer "MZ" has no resources to copy,
// so the stub goes in unchanged and its file size is where the cabinet begins.
TEST(PackDigest, OneChangedByteInAnyPartFailsTheCheck) {
  std::string stub = packtest::FixtureProgram("stub-i686.exe");
  if (stub.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stub stand-in";
  packtest::ScratchFolder scratch;
  packtest::MakeMedium(scratch / "medium", "MZ");
  packtest::ToolRun run =
      packtest::RunPack({"--stub", stub, "-o", scratch / "setup.exe", scratch / "medium"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string whole = packtest::ReadFile(scratch / "setup.exe");
  // The untouched file must pass first; otherwise the failures below would prove nothing.
  ASSERT_EQ(packtest::RunPack({"--list", scratch / "setup.exe"}).status, 0);

  size_t stub_size = packtest::ReadFile(stub).size();
  size_t trailer_at = whole.size() - pack::kTrailerSize;
  // The message depends on the part: a changed magic or cabinet size is reported as such, and the
  // other changes only show in the digest.
  struct Change {
    const char* part;
    size_t at;
    const char* message;
  } changes[] = {
      {"the stub's code", stub_size / 2, "is damaged"},
      {"the cabinet's first byte", stub_size, "is damaged"},
      {"the cabinet's compressed data", stub_size + (trailer_at - stub_size) / 2, "is damaged"},
      {"the command block", trailer_at - 8, "is damaged"},
      {"the trailer's magic", trailer_at + 1, "not a setup.exe made by tallow-pack"},
      {"the trailer's cabinet size", trailer_at + pack::kTrailerCabinetSizeAt, "trailer"},
      {"the digest itself", whole.size() - 1, "is damaged"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.part);
    std::string damaged = whole;
    // Flipping one bit gives a different byte whatever was there: 0x4D becomes 0x6D, and 0x6D
    // becomes 0x4D.
    damaged[change.at] = char(damaged[change.at] ^ 0x20);
    packtest::WriteFile(scratch / "damaged.exe", damaged);
    packtest::ToolRun list = packtest::RunPack({"--list", scratch / "damaged.exe"});
    EXPECT_EQ(list.status, 2);
    EXPECT_NE(list.err.find(change.message), std::string::npos) << list.err;
  }
}

}  // namespace
