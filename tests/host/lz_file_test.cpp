// The host's LZ expansion stand-in on files that Debian's mscompress makes at test time: every
// fixture expands to its original, uncompressed files copy unchanged, damaged files and misused
// handles fail with the library's negative results.
#include "platform/host/lz_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/host/host_test_files.h"
#include "tests/szdd/szdd_cases.h"

namespace {

using host_test::ReadFile;
using host_test::TempDir;
using host_test::WriteFile;

struct CopyRun {
  int source = 0;
  int dest = 0;
  int32_t copied = 0;
};

// The order of the copy command: open the source, create the destination, copy, close both.
CopyRun CopyThrough(const std::string& source, const std::string& dest) {
  CopyRun run;
  run.source = lz::OpenFile(source.c_str(), lz::kOfRead);
  if (run.source < 0) return run;
  run.dest = lz::OpenFile(dest.c_str(), lz::kOfCreate);
  if (run.dest >= 0) {
    run.copied = lz::Copy(run.source, run.dest);
    lz::Close(run.dest);
  }
  lz::Close(run.source);
  return run;
}

class LzFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures_ = new TempDir;
    std::string command =
        std::string("bash " TALLOW_SZDD_FIXTURE_SCRIPT " ") + fixtures_->path() + " >/dev/null";
    made_ = system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(made_) << "make-fixtures.sh failed: is mscompress installed?";
  }

  static std::string Fixture(const std::string& name) { return *fixtures_ / name; }

  static TempDir* fixtures_;
  static bool made_;
  TempDir dir_;
};

TempDir* LzFileTest::fixtures_ = nullptr;
bool LzFileTest::made_ = false;

TEST_F(LzFileTest, ExpandsEveryFixtureAndCopiesEveryOriginal) {
  for (const char* name : szdd_cases::kFixtures) {
    std::string original = ReadFile(Fixture(name));
    ASSERT_NE("<missing>", original) << name;
    std::string compressed = ReadFile(Fixture(std::string(name) + "_"));
    ASSERT_EQ(0, compressed.compare(0, 4, "SZDD")) << name;

    CopyRun expanded = CopyThrough(Fixture(std::string(name) + "_"), dir_ / "expanded");
    ASSERT_GE(expanded.source, 0) << name;
    ASSERT_GE(expanded.dest, 0) << name;
    EXPECT_EQ(static_cast<int32_t>(original.size()), expanded.copied) << name;
    EXPECT_TRUE(ReadFile(dir_ / "expanded") == original) << name;

    CopyRun copied = CopyThrough(Fixture(name), dir_ / "copied");
    EXPECT_EQ(static_cast<int32_t>(original.size()), copied.copied) << name;
    EXPECT_TRUE(ReadFile(dir_ / "copied") == original) << name;
  }
}

TEST_F(LzFileTest, DamagedFilesFailWithTheLibrarysResults) {
  std::string base = szdd_cases::kDamageBase;
  std::string compressed = ReadFile(Fixture(base + "_"));
  uint32_t originalSize = static_cast<uint32_t>(ReadFile(Fixture(base)).size());
  for (const szdd_cases::DamagedCase& c : szdd_cases::DamagedCases(compressed, originalSize)) {
    ASSERT_TRUE(WriteFile(dir_ / "damaged", c.bytes)) << c.name;
    WriteFile(dir_ / "out", "from an earlier install");
    CopyRun run = CopyThrough(dir_ / "damaged", dir_ / "out");
    std::string output = ReadFile(dir_ / "out");
    if (c.hostAtOpen) {
      EXPECT_EQ(c.hostError, run.source) << c.name;
      EXPECT_EQ("from an earlier install", output) << c.name;
      continue;
    }
    ASSERT_GE(run.source, 0) << c.name;
    if (c.hostError == 0) {
      EXPECT_EQ(static_cast<int32_t>(c.bytes.size()), run.copied) << c.name;
      EXPECT_TRUE(output == c.bytes) << c.name;
    } else {
      EXPECT_EQ(c.hostError, run.copied) << c.name;
      // Nothing past what the header states, and never the whole original as if all were well.
      EXPECT_LE(output.size(), originalSize) << c.name;
    }
  }
}

TEST_F(LzFileTest, HandlesMustBeOpenAndOfTheRightKind) {
  int source = lz::OpenFile(Fixture("text-12345_").c_str(), lz::kOfRead);
  int dest = lz::OpenFile((dir_ / "out").c_str(), lz::kOfCreate);
  ASSERT_GE(source, 0);
  ASSERT_GE(dest, 0);
  struct Case {
    const char* name;
    int source, dest;
    int32_t result;
  } cases[] = {
      {"negative source", -1, dest, lz::kErrorBadInHandle},
      {"source out of range", 9999, dest, lz::kErrorBadInHandle},
      {"source never opened", lz::kMaxOpenFiles - 1, dest, lz::kErrorBadInHandle},
      {"destination as source", dest, dest, lz::kErrorBadInHandle},
      {"negative destination", source, -1, lz::kErrorBadOutHandle},
      {"source as destination", source, source, lz::kErrorBadOutHandle},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, lz::Copy(c.source, c.dest)) << c.name;

  // A refused call reads nothing: the copy that follows is whole. A source is read once.
  EXPECT_EQ(12345, lz::Copy(source, dest));
  EXPECT_EQ(0, lz::Copy(source, dest));
  lz::Close(source);
  lz::Close(dest);
  EXPECT_EQ(ReadFile(Fixture("text-12345")), ReadFile(dir_ / "out"));
  EXPECT_EQ(lz::kErrorBadInHandle, lz::Copy(source, dest));
  lz::Close(source);  // closing twice does nothing
}

TEST_F(LzFileTest, OpenFailures) {
  ASSERT_TRUE(host_test::MakeDir(dir_ / "sub"));
  struct Case {
    const char* name;
    std::string path;
    unsigned style;
    int result;
  } cases[] = {
      {"missing source", dir_ / "absent", lz::kOfRead, lz::kErrorBadInHandle},
      {"directory as source", dir_ / "sub", lz::kOfRead, lz::kErrorBadInHandle},
      {"destination in a missing directory", dir_ / "absent/out", lz::kOfCreate,
       lz::kErrorBadInHandle},
      {"directory as destination", dir_ / "sub", lz::kOfCreate, lz::kErrorBadInHandle},
      {"read-write style", Fixture("text-16"), 0x0002, lz::kErrorBadValue},
  };
  for (const Case& c : cases) {
    int handle = lz::OpenFile(c.path.c_str(), c.style);
    EXPECT_EQ(c.result, handle) << c.name;
    if (handle >= 0) lz::Close(handle);
  }
}

TEST_F(LzFileTest, OpenHandlesAreLimitedAsInTheLibrary) {
  std::vector<int> handles;
  auto open = [&handles](const std::string& path) {
    int handle = lz::OpenFile(path.c_str(), lz::kOfRead);
    if (handle >= 0) handles.push_back(handle);
    return handle;
  };
  for (int i = 0; i < lz::kMaxCompressedFiles; ++i) ASSERT_GE(open(Fixture("text-16_")), 0) << i;
  EXPECT_EQ(lz::kErrorGlobalAlloc, open(Fixture("text-16_")));
  // Uncompressed files still open, up to the table's size.
  while (static_cast<int>(handles.size()) < lz::kMaxOpenFiles) {
    ASSERT_GE(open(Fixture("text-16")), 0) << handles.size();
  }
  EXPECT_EQ(lz::kErrorGlobalAlloc, open(Fixture("text-16")));
  EXPECT_EQ(lz::kErrorGlobalAlloc, lz::OpenFile((dir_ / "out").c_str(), lz::kOfCreate));
  lz::Close(handles.front());
  handles.erase(handles.begin());
  EXPECT_GE(open(Fixture("text-16_")), 0);
  for (int handle : handles) lz::Close(handle);
}

TEST_F(LzFileTest, AFullDiskIsAWriteError) {
  for (const char* name : {"mixed-700000_", "mixed-700000"}) {
    CopyRun run = CopyThrough(Fixture(name), "/dev/full");
    ASSERT_GE(run.dest, 0) << name;
    EXPECT_EQ(lz::kErrorWrite, run.copied) << name;
  }
}

}  // namespace
