// The LZ expansion library (LZOpenFileA, LZCopy, LZClose) on the SZDD fixtures that mscompress
// makes at test time, the same ones the host reader expands in host_tests: both must give back
// every original. On damaged files the library fails nothing; what it writes instead is pinned
// here, beside the host reader's refusals in tests/szdd/szdd_cases.h.
#include <windows.h>
// Above lzexpand.h, which uses its types.
#include <gtest/gtest.h>
#include <lzexpand.h>

#include <string>

#include "tests/szdd/szdd_cases.h"
#include "tests/win64/win_test_support.h"

namespace {

// A file of the fixture directory (a Linux path) as Wine names it: Z:\ is the Linux root.
std::string Fixture(const std::string& name) {
  std::string path = "Z:" TALLOW_SZDD_FIXTURES "/" + name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

struct CopyRun {
  INT source = 0;
  INT dest = 0;
  LONG copied = 0;
};

INT Open(const std::string& path, WORD style) {
  char name[MAX_PATH];
  lstrcpynA(name, path.c_str(), MAX_PATH);
  OFSTRUCT of = {};
  of.cBytes = sizeof of;
  return LZOpenFileA(name, &of, style);
}

// The order of the copy command: open the source, create the destination, copy, close both.
CopyRun CopyThrough(const std::string& source, const std::string& dest) {
  CopyRun run;
  run.source = Open(source, OF_READ);
  if (run.source < 0) return run;
  run.dest = Open(dest, OF_CREATE);
  if (run.dest >= 0) {
    run.copied = LZCopy(run.source, run.dest);
    LZClose(run.dest);
  }
  LZClose(run.source);
  return run;
}

TEST(Lz32, ExpandsEveryFixtureAndCopiesEveryOriginal) {
  TempDir dir;
  for (const char* name : szdd_cases::kFixtures) {
    ASSERT_TRUE(FileExists(Fixture(name))) << name << ": the szdd_fixtures test makes them";
    std::string original = ReadTextFile(Fixture(name));

    CopyRun expanded = CopyThrough(Fixture(std::string(name) + "_"), dir.File("expanded"));
    ASSERT_GE(expanded.source, 0) << name;
    ASSERT_GE(expanded.dest, 0) << name;
    EXPECT_EQ(static_cast<LONG>(original.size()), expanded.copied) << name;
    EXPECT_TRUE(ReadTextFile(dir.File("expanded")) == original) << name;

    CopyRun copied = CopyThrough(Fixture(name), dir.File("copied"));
    EXPECT_EQ(static_cast<LONG>(original.size()), copied.copied) << name;
    EXPECT_TRUE(ReadTextFile(dir.File("copied")) == original) << name;
  }
}

TEST(Lz32, DamagedFilesAreCopiedWithoutAFailure) {
  using szdd_cases::Lz32Outcome;
  TempDir dir;
  std::string base = szdd_cases::kDamageBase;
  std::string compressed = ReadTextFile(Fixture(base + "_"));
  std::string original = ReadTextFile(Fixture(base));
  ASSERT_FALSE(original.empty());
  auto originalSize = static_cast<uint32_t>(original.size());
  for (const szdd_cases::DamagedCase& c : szdd_cases::DamagedCases(compressed, originalSize)) {
    WriteTextFile(dir.File("damaged"), c.bytes);
    CopyRun run = CopyThrough(dir.File("damaged"), dir.File("out"));
    ASSERT_GE(run.source, 0) << c.name;
    ASSERT_GE(run.dest, 0) << c.name;
    ASSERT_GE(run.copied, 0) << c.name;
    std::string out = ReadTextFile(dir.File("out"));
    EXPECT_EQ(static_cast<LONG>(out.size()), run.copied) << c.name;
    switch (c.lz32) {
      case Lz32Outcome::kOriginal:
        EXPECT_TRUE(out == original) << c.name;
        break;
      case Lz32Outcome::kOriginalPrefix:
        EXPECT_LT(out.size(), original.size()) << c.name;
        EXPECT_EQ(0, original.compare(0, out.size(), out)) << c.name;
        break;
      case Lz32Outcome::kOriginalAndMore:
        EXPECT_GT(out.size(), original.size()) << c.name;
        EXPECT_EQ(0, out.compare(0, original.size(), original)) << c.name;
        break;
      case Lz32Outcome::kSomethingElse:
        EXPECT_NE(original, out) << c.name;
        break;
      case Lz32Outcome::kInputAsIs:
        EXPECT_TRUE(out == c.bytes) << c.name;
        break;
      case Lz32Outcome::kNothing:
        EXPECT_EQ("", out) << c.name;
        break;
    }
  }
}

}  // namespace
