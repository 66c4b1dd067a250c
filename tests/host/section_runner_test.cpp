#include "script/section_runner.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "script/transcript.h"
#include "script_fixture.h"

namespace {

struct Recorded {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  int failAt = -1;  // index of the call that returns 1
};

int Record(const char* key, const char* value, Recorded& recorded) {
  recorded.keys.push_back(key);
  recorded.values.push_back(value);
  return static_cast<int>(recorded.keys.size()) - 1 == recorded.failAt ? 1 : 0;
}

using SectionRunnerTest = ScriptTest;

TEST(QuoteRule, DoubledQuotesLoseOneAtEachEnd) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\"\"text\"\"", "\"text\""},
      {"\"\"text", "\"text"},
      {"text\"\"", "text\""},
      {"\"text\"", "\"text\""},
      {"text", "text"},
      {"\"\"", "\""},
      {"\"", "\""},
      {"", ""},
      {"\"\"\"", "\""},
  };
  for (const auto& c : cases) {
    char value[64];
    std::strcpy(value, c.in);
    ApplyQuoteRule(value);
    EXPECT_STREQ(value, c.out) << c.in;
  }
}

TEST_F(SectionRunnerTest, RunsEntriesInOrderUntilAHandlerFails) {
  WriteScript("[s]\none=1\ntwo=2\nthree=3\n[other]\nx=y\n");
  Recorded all;
  EXPECT_EQ(ForEachEntry(ScriptPath.c_str(), "S", all, Record), 0);
  EXPECT_EQ(all.keys, (std::vector<std::string>{"one", "two", "three"}));
  Recorded stopped;
  stopped.failAt = 1;
  EXPECT_EQ(ForEachEntry(ScriptPath.c_str(), "s", stopped, Record), 1);
  EXPECT_EQ(stopped.keys, (std::vector<std::string>{"one", "two"}));
}

TEST_F(SectionRunnerTest, MissingFilesSectionsAndEmptyNamesAreEmptyProcedures) {
  WriteScript("[s]\none=1\n");
  for (const char* section : {"", "missing"}) {
    Recorded none;
    EXPECT_EQ(ForEachEntry(ScriptPath.c_str(), section, none, Record), 0);
    EXPECT_TRUE(none.keys.empty());
  }
  Recorded none;
  EXPECT_EQ(ForEachEntry("C:\\absent.ini", "s", none, Record), 0);
  EXPECT_TRUE(none.keys.empty());
}

TEST_F(SectionRunnerTest, DuplicateKeysRunAgainWithTheFirstValue) {
  WriteScript("[s]\nRun=first\nrun=second\nquoted=\"\"\"\"\n");
  Recorded recorded;
  ForEachEntry(ScriptPath.c_str(), "s", recorded, Record);
  EXPECT_EQ(recorded.values, (std::vector<std::string>{"first", "first", "\""}));
}

TEST_F(SectionRunnerTest, KeysBeyondTheListBufferAreNotRun) {
  // 100 keys of 29 characters: 3000 bytes of names, so the list is cut near 2048 bytes.
  std::ostringstream script;
  script << "[s]\n";
  for (int i = 0; i < 100; ++i) script << "key_" << std::string(20, 'x') << (10000 + i) << "=v\n";
  WriteScript(script.str());
  Recorded recorded;
  EXPECT_EQ(ForEachEntry(ScriptPath.c_str(), "s", recorded, Record), 0);
  size_t used = 1;
  for (const std::string& key : recorded.keys) {
    EXPECT_EQ(key.size(), 29u) << "a cut name was run: " << key;
    used += key.size() + 1;
  }
  EXPECT_LE(used, kKeyListSize);
  EXPECT_GE(recorded.keys.size(), 60u);
  EXPECT_LT(recorded.keys.size(), 100u);
}

// The names with their NULs and the list's closing NUL fit 2048 bytes: up to there every entry
// runs. A name cut to fit names no entry and is dropped, and so is a name at the end of the list
// whose entry has no value there, since it cannot be told from a cut one.
TEST_F(SectionRunnerTest, KeyListHoldsNamesOf2047Bytes) {
  struct Case {
    size_t namesBytes;  // every name with its NUL
    const char* lastValue;
    bool lastRuns;
  };
  const Case cases[] = {{2045, "v", true}, {2046, "", true},   {2047, "v", true},
                        {2047, "", false}, {2048, "v", false}, {2100, "v", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.namesBytes << " '" << c.lastValue << "'");
    // 180 names of 10 characters (11 bytes), then one that makes up the rest.
    std::ostringstream script;
    script << "[s]\n";
    for (int i = 0; i < 180; ++i) script << "k" << (100000000 + i) << "=v\n";
    const std::string last(c.namesBytes - 180 * 11 - 1, 'z');
    script << last << "=" << c.lastValue << "\n";
    WriteScript(script.str());
    Recorded recorded;
    EXPECT_EQ(ForEachEntry(ScriptPath.c_str(), "s", recorded, Record), 0);
    ASSERT_GE(recorded.keys.size(), 180u);
    EXPECT_EQ(recorded.keys.size(), c.lastRuns ? 181u : 180u);
    if (recorded.keys.size() == 181u) {
      EXPECT_EQ(recorded.keys.back(), last);
    }
  }
}

TEST_F(SectionRunnerTest, WritesIntoTheScriptChangeLaterValuesButNotTheEntryList) {
  Recorded recorded;
  WriteScript("[s]\nfirst=1\nb=original\n");
  // The first entry changes the second and adds a third: the run sees the new value of the
  // second but keeps the list it read at the start.
  struct Writer {
    static int Handle(const char* key, const char* value, Recorded& context) {
      if (std::strcmp(key, "first") == 0) {
        profile::WriteString("s", "b", "changed", "C:\\script.ini");
        profile::WriteString("s", "added", "x", "C:\\script.ini");
      }
      return Record(key, value, context);
    }
  };
  ForEachEntry(ScriptPath.c_str(), "s", recorded, Writer::Handle);
  EXPECT_EQ(recorded.keys, (std::vector<std::string>{"first", "b"}));
  EXPECT_EQ(recorded.values[1], "changed");
}

TEST_F(SectionRunnerTest, TranscriptRecordsRunsAndEntriesOnlyWhenAsked) {
  std::string log = root_ + "/transcript.log";
  WriteScript("[main]\n%A=1\nsub=inner\n[inner]\nabort=now\n");
  unsetenv(kTranscriptVariable);
  OpenTranscript();
  Run("main");
  EXPECT_FALSE(std::filesystem::exists(log));

  setenv(kTranscriptVariable, log.c_str(), 1);
  OpenTranscript();
  EXPECT_EQ(Run("main"), 1);
  CloseTranscript();
  unsetenv(kTranscriptVariable);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  EXPECT_EQ(lines,
            (std::vector<std::string>{"begin [main]", "  [main] %A=1 -> 0", "  begin [inner]",
                                      "    [inner] abort=now -> 1", "  end [inner] -> 1",
                                      "  [main] sub=inner -> 1", "end [main] -> 1"}));
}

}  // namespace
