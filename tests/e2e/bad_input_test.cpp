// Hostile and broken scripts: the installer must end normally (exit code 0, within the time
// cap) whatever it is given, and do what the script's intact parts say.
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

class BadInputTest : public InstallerTest {
 protected:
  ::testing::AssertionResult RunFile(const std::string& bytes, const char* section = nullptr) {
    const std::string path = scratch_.File("bad.ini");
    WriteFileBytes(path, bytes);
    std::vector<std::string> args = {path};
    if (section) args.push_back(section);
    return RanToCompletion(RunProgram(BuiltProgram("tallow.exe"), args, scratch_.path()));
  }
};

// Deterministic noise: every byte value, NULs and line breaks included.
std::string NoiseBytes(size_t count) {
  std::string bytes = "noise";
  uint32_t state = 2463534242u;
  while (bytes.size() < count) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes.push_back(static_cast<char>(state & 0xFF));
  }
  return bytes;
}

TEST_F(BadInputTest, BinaryFileAsScript) {
  EXPECT_TRUE(RunFile(NoiseBytes(256 * 1024)));
  EXPECT_TRUE(RunFile(NoiseBytes(256 * 1024), "main"));
}

TEST_F(BadInputTest, NulBytesInsideTheScript) {
  std::string script = Expand("[main]\r\n^$RESULTS{r}before=1\r\n");
  static const char kWithNuls[] = "ab\0cd=ef\r\n\0\0\0\r\n%X\0Y=z\r\n";
  script.append(kWithNuls, sizeof kWithNuls - 1);
  script += Expand("^$RESULTS{r}after=1\r\n");
  ASSERT_TRUE(RunFile(script));
  EXPECT_EQ(Result("r", "before"), "1");
}

// A value longer than 255 characters is cut; a key list longer than 2048 bytes is cut too.
TEST_F(BadInputTest, LinesOfMegabytes) {
  const std::string script = Expand(
      "[main]\n"
      "%BIG=" +
      std::string(4 << 20, 'a') +
      "\n"
      "^$RESULTS{r}big=%BIG%\n"
      "sub=long_key\n"
      "^$RESULTS{r}after=1\n"
      "[long_key]\n" +
      std::string(1 << 20, 'k') + "=x\n");
  ASSERT_TRUE(RunFile(script));
  EXPECT_EQ(Result("r", "big"), std::string(255, 'a'));
  EXPECT_EQ(Result("r", "after"), "1");
}

TEST_F(BadInputTest, HundredThousandEntries) {
  std::string script = Expand("[main]\n^$RESULTS{r}first=1\n");
  char line[32];
  for (int i = 0; i < 100000; ++i) {
    snprintf(line, sizeof line, "%%V%06d=x\n", i);
    script += line;
  }
  script += Expand("^$RESULTS{r}last=1\n");
  ASSERT_TRUE(RunFile(script));
  EXPECT_EQ(Result("r", "first"), "1");
  // The key list holds 2048 bytes: the entries beyond it never run.
  EXPECT_EQ(Result("r", "last"), kMissing);
}

TEST_F(BadInputTest, HundredThousandSections) {
  std::string script = Expand("[main]\nsub=s099999\n^$RESULTS{r}after=1\n");
  char line[48];
  for (int i = 0; i < 99999; ++i) {
    snprintf(line, sizeof line, "[s%06d]\nx=%d\n", i, i);
    script += line;
  }
  script += Expand("[s099999]\n^$RESULTS{r}last=1\n");
  ASSERT_TRUE(RunFile(script));
  EXPECT_EQ(Result("r", "last"), "1");
  EXPECT_EQ(Result("r", "after"), "1");
}

// Sections that call themselves without end are stopped by a depth bound, which counts as a
// failure: the error section runs.
TEST_F(BadInputTest, EndlessRecursionEnds) {
  struct Case {
    const char* how;
    const char* sections;
  };
  const Case cases[] = {
      {"a section that subs itself", "[loop]\nsub=loop\n"},
      {"two sections calling each other", "[loop]\nsub=other\n[other]\nsub=loop\n"},
      {"a conditional", "[loop]\n%X=x\n?X:x=loop\n"},
      {"a switch case", "[loop]\n%X=x\n?X=cases\n[cases]\nx=loop\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(RunGuarded("sub=loop", c.sections), "stopped");
  }
}

// Self-referencing texts fail to expand instead of substituting without end.
TEST_F(BadInputTest, SelfReferencesFailToExpand) {
  RegWriteString(HKEY_CURRENT_USER, KeyPath(), "Self", Expand("<$KEY\\Self>"));
  // A profile entry whose reference leads back to itself through a variable.
  ASSERT_TRUE(WritePrivateProfileStringA("p", "k", Expand("<^$DIR\\s.ini{p}%A%>").c_str(),
                                         Expand("$DIR\\s.ini").c_str()));
  const char* const cases[] = {
      "%A=x%A%\n^$RESULTS{r}a=%A%",
      "%P=%Q%\n%Q=%P%\n^$RESULTS{r}p=%P%",
      "%G=%G%%G%\n^$RESULTS{r}g=%G%",
      "#$KEY\\out=<$KEY\\Self>",
      "%A=<^$DIR\\s.ini{p}k>\nsub=<^$DIR\\s.ini{p}%A%>",
  };
  for (const char* entries : cases) {
    SCOPED_TRACE(entries);
    EXPECT_EQ(RunGuarded(entries), "stopped");
  }
}

}  // namespace
}  // namespace e2e
