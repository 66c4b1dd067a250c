// Without --stub, tallow-pack takes tallow-stub.exe from its own folder, then from ../win32/
// (a build tree's layout), and otherwise says where it looked.
#include <gtest/gtest.h>

#include <filesystem>

#include "pack_test_support.h"

namespace {

TEST(PackStubLookup, BesideTheProgramThenTheWin32BuildThenNowhere) {
  std::string stub = packtest::FixtureProgram("stub-i686.exe");
  std::string other_stub = packtest::FixtureProgram("stub-x86_64.exe");
  if (stub.empty()) GTEST_SKIP() << "no mingw-w64 tools to build the stand-ins";
  struct Case {
    const char* what;
    const char* beside;  // the stub copied beside the program, or null
    const char* build;   // the stub copied to ../win32/tallow-stub.exe, or null
    const char* taken;   // which one setup.exe must begin with, or null for a failure
  } cases[] = {
      {"beside the program, before ../win32", "i686", "x86_64", "i686"},
      {"in ../win32 alone", nullptr, "x86_64", "x86_64"},
      {"nowhere", nullptr, nullptr, nullptr},
  };
  auto fixture = [&](const char* arch) { return std::string(arch) == "i686" ? stub : other_stub; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    packtest::ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "host");
    std::filesystem::copy_file(TALLOW_PACK, scratch / "host/tallow-pack");
    if (c.beside) std::filesystem::copy_file(fixture(c.beside), scratch / "host/tallow-stub.exe");
    if (c.build) {
      std::filesystem::create_directories(scratch / "win32");
      std::filesystem::copy_file(fixture(c.build), scratch / "win32/tallow-stub.exe");
    }
    packtest::MakeMedium(scratch / "medium", "MZ");
    packtest::ToolRun run = packtest::RunProgram(
        {scratch / "host/tallow-pack", "-o", scratch / "setup.exe", scratch / "medium"});
    if (!c.taken) {
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find("no stub: give --stub FILE"), std::string::npos) << run.err;
      EXPECT_FALSE(std::filesystem::exists(scratch / "setup.exe"));
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected = packtest::ReadFile(fixture(c.taken));
    EXPECT_EQ(packtest::ReadFile(scratch / "setup.exe").compare(0, expected.size(), expected), 0);
  }
}

}  // namespace
