// The transcript for script authors: TALLOW_LOG names a file that receives one line per section
// run and per entry; without the variable nothing is written.
#include <string>
#include <vector>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

constexpr const char* kScript =
    "[main]\n"
    "error=on_error\n"
    "%GREETING=hello\n"
    "sub=inner\n"
    "[inner]\n"
    "^$RESULTS{r}greeting=%GREETING%\n"
    "%WINDIR=refused\n"
    "[on_error]\n"
    "^$RESULTS{r}on_error=1\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// True when some line holds every one of the words.
bool SomeLineHolds(const std::vector<std::string>& lines,
                   std::initializer_list<std::string> words) {
  for (const std::string& line : lines) {
    bool all = true;
    for (const std::string& word : words) all = all && line.find(word) != std::string::npos;
    if (all) return true;
  }
  return false;
}

class TranscriptTest : public InstallerTest {
 protected:
  void TearDown() override {
    SetEnvironmentVariableA("TALLOW_LOG", nullptr);
    InstallerTest::TearDown();
  }
};

TEST_F(TranscriptTest, TallowLogReceivesSectionsEntriesAndStatuses) {
  ScratchDir logDir("tlog");
  const std::string log = logDir.File("transcript.log");
  ASSERT_TRUE(SetEnvironmentVariableA("TALLOW_LOG", log.c_str()));
  ASSERT_TRUE(RunScript(kScript));
  SetEnvironmentVariableA("TALLOW_LOG", nullptr);
  ASSERT_EQ(Result("r", "on_error"), "1") << "the script ran as intended";

  const std::vector<std::string> lines = Lines(ReadFileBytes(log));
  ASSERT_FALSE(lines.empty()) << "nothing was written to " << log;
  for (const char* section : {"main", "inner", "on_error"}) {
    EXPECT_TRUE(SomeLineHolds(lines, {section})) << section;
  }
  EXPECT_TRUE(SomeLineHolds(lines, {"main", "%GREETING", "hello", "0"}));
  EXPECT_TRUE(SomeLineHolds(lines, {"inner", "%WINDIR", "refused", "1"}));
  EXPECT_TRUE(SomeLineHolds(lines, {"main", "sub", "inner", "1"}));
  // One line per entry at least: error, %GREETING, sub, ^, %WINDIR and the error section's ^.
  EXPECT_GE(lines.size(), 6u);

  // The transcript is appended to: a second run adds its lines after the first run's.
  ASSERT_TRUE(SetEnvironmentVariableA("TALLOW_LOG", log.c_str()));
  ASSERT_TRUE(RunScript(kScript));
  SetEnvironmentVariableA("TALLOW_LOG", nullptr);
  EXPECT_EQ(Lines(ReadFileBytes(log)).size(), 2 * lines.size());
}

TEST_F(TranscriptTest, NothingIsWrittenWithoutTallowLog) {
  SetEnvironmentVariableA("TALLOW_LOG", nullptr);
  ASSERT_TRUE(RunScript(kScript));
  EXPECT_EQ(Result("r", "on_error"), "1");
  std::vector<std::string> files = scratch_.List();
  EXPECT_EQ(files.size(), 2u) << "only the script and the results file";
}

}  // namespace
}  // namespace e2e
