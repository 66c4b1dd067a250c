// How tallow.exe reads a section of its script through the Windows profile functions: the quote
// rule, the 2048-byte key list, keys that repeat, and a script that writes into itself.
#include <stdio.h>

#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

using SectionRunnerTest = InstallerTest;

// Each value as the script writes it reaches a "#" entry, whose registry value shows the text
// exactly (a profile write and read back would lose enclosing quotes again).
TEST_F(SectionRunnerTest, QuoteRuleKeepsOneQuoteOfEachDoubledPair) {
  struct Case {
    const char* name;
    const char* written;  // the value in the script
    const char* reached;  // the text the command got
  };
  const Case cases[] = {
      {"doubled_both", "\"\"text\"\"", "\"text\""},
      {"doubled_front", "\"\"text", "\"text"},
      {"doubled_back", "text\"\"", "text\""},
      // The profile functions remove one pair of quotes around the whole value.
      {"one_pair", "\"text\"", "text"},
      {"single_quotes", "'text'", "text"},
      {"plain", "text", "text"},
      // Read as two quotes, which lose the last one.
      {"four_quotes", "\"\"\"\"", "\""},
      {"one_quote", "\"", "\""},
      {"quote_inside", "a\"\"b", "a\"\"b"},
  };
  std::string script = "[main]\n";
  for (const Case& c : cases) script += std::string("#$KEY\\") + c.name + "=" + c.written + "\n";
  ASSERT_TRUE(RunScript(script));
  for (const Case& c : cases) {
    DWORD type = 0;
    std::string got;
    ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, KeyPath(), c.name, &type, &got)) << c.name;
    EXPECT_EQ(got, c.reached) << c.name;
  }
}

// A value holds at most 255 characters: one of 255 arrives whole, a longer one is cut there.
TEST_F(SectionRunnerTest, ValuesAreCutAfter255Characters) {
  ASSERT_TRUE(RunScript("[main]\n^$RESULTS{r}v255=" + std::string(255, 'a') +
                        "\n^$RESULTS{r}v256=" + std::string(256, 'b') + "\n"));
  EXPECT_EQ(Result("r", "v255"), std::string(255, 'a'));
  EXPECT_EQ(Result("r", "v256"), std::string(255, 'b'));
}

// The key names of a section, each with its NUL, and the list's closing NUL fit in 2048 bytes:
// names of 2047 bytes all run. From 2048 on the last name is cut to fit and does not run, nor
// does anything after it.
TEST_F(SectionRunnerTest, KeyListHoldsNamesOf2047Bytes) {
  struct Case {
    size_t namesBytes;  // every name with its NUL
    bool lastRuns;
  };
  const Case cases[] = {{2046, true}, {2047, true}, {2048, false}, {2100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.namesBytes);
    DeleteFileA(results_.c_str());
    // Filler entries of 11 bytes that match no command, then the recording entries: the first
    // of them marks that the list got that far, the last is padded to the size of the case.
    std::string section = "[main]\n";
    size_t used = 0;
    const std::string first = Expand("^$RESULTS{r}first");
    std::string last = Expand("^$RESULTS{r}last");
    const size_t fixed = first.size() + 1 + last.size() + 1;
    int filler = 0;
    while (c.namesBytes - used - fixed > 40) {
      char name[16];
      snprintf(name, sizeof name, "x%09d", filler++);
      section += std::string(name) + "=v\n";
      used += 11;
    }
    last.insert(last.find('}') + 1, c.namesBytes - used - fixed, 'p');
    section += first + "=1\n" + last + "=1\n";
    used += fixed + (c.namesBytes - used - fixed);
    ASSERT_EQ(used, c.namesBytes);
    const std::string script = scratch_.File("script.ini");
    WriteFileBytes(script, section);
    ASSERT_TRUE(RanToCompletion(RunProgram(BuiltProgram("tallow.exe"), {script})));
    EXPECT_EQ(Result("r", "first"), "1");
    const std::string lastName = last.substr(last.find('}') + 1);
    EXPECT_EQ(Result("r", lastName.c_str()), c.lastRuns ? "1" : kMissing);
  }
}

// A key that repeats an earlier one in another letter case runs again, at its own place, with
// the earlier entry's value: "%a" assigns the variable a (names keep their case) the value of
// the entry "%A".
TEST_F(SectionRunnerTest, RepeatedKeyRunsAgainWithTheFirstValue) {
  ASSERT_TRUE(
      RunScript("[main]\n"
                "%A=first\n"
                "%B=b\n"
                "%a=second\n"
                "^$RESULTS{r}values=%A%,%B%,%a%\n"));
  EXPECT_EQ(Result("r", "values"), "first,b,first");
}

// An entry that writes into the script changes what a later entry of the running section reads,
// but not the list of entries the run took at its start.
TEST_F(SectionRunnerTest, WritesIntoTheScriptChangeLaterValuesNotTheEntryList) {
  ASSERT_TRUE(
      RunScript("[main]\n"
                "^$DIR\\script.ini{main}^$RESULTS{r}later=changed\n"
                "^$DIR\\script.ini{main}^$RESULTS{r}added=1\n"
                "^$RESULTS{r}later=original\n"
                "sub=again\n"
                "[again]\n"
                "^$RESULTS{r}again=1\n"));
  EXPECT_EQ(Result("r", "later"), "changed");
  EXPECT_EQ(Result("r", "added"), kMissing);
  EXPECT_EQ(Result("r", "again"), "1");
}

}  // namespace
}  // namespace e2e
