// The host runner's progress line: what a copy shows on it, and when it shows nothing.
#include <stdio.h>

#include <string>

#include "platform/host/host_platform.h"
#include "platform/progress.h"
#include "script_fixture.h"

namespace {

TEST(ProgressBytes, UnitFollowsTheTotal) {
  struct Case {
    uint64_t done, total;
    const char* text;
  } const cases[] = {
      {0, 0, "0 of 0 bytes"},
      {5, 10239, "5 of 10239 bytes"},
      {10240, 10240, "10.0 of 10.0 KiB"},
      {1536, 300005, "1.5 of 293.0 KiB"},
      {5u << 20, 12u << 20, "5.0 of 12.0 MiB"},
      {1ull << 30, 20ull << 30, "1.0 of 20.0 GiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::ProgressBytes(c.done, c.total), c.text);
}

class ProgressLineTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    out_ = tmpfile();
    ASSERT_NE(out_, nullptr);
  }
  void TearDown() override {
    host::ShowProgressOn(nullptr, 0);
    fclose(out_);
    ScriptTest::TearDown();
  }
  std::string Written() {
    fflush(out_);
    rewind(out_);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, out_)) > 0) text.append(buffer, got);
    return text;
  }
  FILE* out_ = nullptr;
};

TEST_F(ProgressLineTest, CopyEndsOnItsWholeTotalAndTheLineIsClearedAfterTheRun) {
  WriteFile("src/big.bin", std::string(300000, 'x'));
  WriteFile("src/small.txt", "small");
  WriteFile("src/hidden.txt", "not copied, not counted");
  ASSERT_TRUE(host::SetFileAttributes("C:\\src\\hidden.txt", files::kHidden));
  WriteScript("[main]\n:C:\\src\\*.*=C:\\dest\n");
  host::ShowProgressOn(out_, 0);
  EXPECT_EQ(Run("main"), 0);
  std::string during = Written();
  host::EndProgressLine();
  std::string after = Written();

  const std::string last = "\r[main] :C:\\src\\*.*  293.0 of 293.0 KiB\x1b[K";
  ASSERT_GE(during.size(), last.size()) << during;
  EXPECT_EQ(during.substr(during.size() - last.size()), last);
  EXPECT_EQ(after, during + "\r\x1b[K");
}

TEST_F(ProgressLineTest, NothingIsWrittenBeforeTheRunHasLastedItsDelay) {
  WriteFile("src/a.txt", "a");
  WriteScript("[main]\n%X=1\n:C:\\src\\*.*=C:\\dest\n");
  host::ShowProgressOn(out_, 3600);
  EXPECT_EQ(Run("main"), 0);
  host::EndProgressLine();
  EXPECT_EQ(Written(), "");
}

}  // namespace
