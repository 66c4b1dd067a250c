#include "script/expansion.h"

#include "regpath/reg_path.h"
#include "script_fixture.h"

namespace {

class ExpansionTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    reg::Key key;
    ASSERT_EQ(CreateRegKey("LOCAL_MACHINE\\Software\\Vendor\\First", &key), 0);
    reg::CloseKey(key);
    ASSERT_EQ(CreateRegKey("LOCAL_MACHINE\\Software\\Empty", &key), 0);
    reg::CloseKey(key);
    ASSERT_EQ(SetRegValue("LOCAL_MACHINE\\Software\\Vendor\\Path", "c:\\tools"), 0);
    ASSERT_EQ(SetRegValue("LOCAL_MACHINE\\Software\\Vendor\\Count", "#42"), 0);
    WriteFile("app.ini", "[Keys]\nWhich=Mode\n[Main]\nMode=fast\n");
    WriteFile("WINDOWS/WIN.INI", "[Windows]\nDevice=printer\n");
    host::SetSpecialFolder(2, "C:\\Start\\Programs");
    host::SetSpecialFolder(7, "C:\\Start\\Startup");
    host::SetSpecialFolder(10, nullptr);
  }

  struct Case {
    const char* text;
    int expected;
    const char* result;  // checked only on success
  };

  void Check(int (*expand)(TString&), const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      TString text(cases[i].text);
      EXPECT_EQ(expand(text), cases[i].expected) << cases[i].text;
      if (cases[i].expected == 0) {
        EXPECT_STREQ(text.c_str(), cases[i].result) << cases[i].text;
      }
    }
  }
};

TEST_F(ExpansionTest, VariablesAreExpandedRecursivelyWithFailurePositions) {
  SetVar("A", "%B%");
  SetVar("B", "x");
  const Case cases[] = {
      {"%A%\\y", 0, "x\\y"},
      {"plain", 0, "plain"},
      {"", 0, ""},
      {"100%", 4, nullptr},
      {"50% and 20%", 3, nullptr},
      {"%%", 1, nullptr},  // the empty-named variable does not exist yet
      {"a%WINDIR%", 0, "ac:\\windows"},
      {"%Windir%", 1, nullptr},
      {"%A%%NOPE%", 2, nullptr},  // the position in the text as expanded so far
  };
  Check(ExpandVars, cases, std::size(cases));
  SetVar("", "empty-named");
  TString doubled("<%%>");
  EXPECT_EQ(ExpandVars(doubled), 0);
  EXPECT_STREQ(doubled.c_str(), "<empty-named>");
}

TEST_F(ExpansionTest, ReferencesReadRegistryAndProfiles) {
  SetVar("INI", "C:\\app.ini");
  const Case cases[] = {
      {"<LOCAL_MACHINE\\Software\\Vendor\\Path>\\bin", 0, "c:\\tools\\bin"},
      {"<LOCAL_MACHINE\\Software\\Vendor\\Count>", 0, "#42"},
      {"a<LOCAL_MACHINE\\Software\\Vendor\\>", 0, "aFirst"},
      {"a<LOCAL_MACHINE\\Software\\Empty\\>", 0, "a"},
      {"<^C:\\app.ini{Main}<^C:\\app.ini{Keys}Which>>", 0, "fast"},
      {"<^%INI%{Main}Mode>", 0, "fast"},
      {"<^{Windows}Device>", 0, "printer"},
      {"[<^C:\\app.ini{Main}Missing>]", 0, "[]"},
      {"<^C:\\nowhere.ini{Main}Mode>", 0, ""},
      {"a<", 2, nullptr},
      {"abc<def", 4, nullptr},
      {"<>", 1, nullptr},
      {"x<LOCAL_MACHINE\\Software\\Vendor\\Missing>", 2, nullptr},
      {"x<LOCAL_MACHINE\\Software\\Nowhere\\>", 2, nullptr},
      {"<local_machine\\Software\\Vendor\\Path>", 1, nullptr},
      {"<^C:\\app.ini Main>", 1, nullptr},
      {"<^C:\\app.ini{Main Mode>", 1, nullptr},
      {"%NOPE%<x>", 1, nullptr},
      {"<LOCAL_MACHINE\\Software\\Vendor\\Path><x", 9, nullptr},
      // A doubled opening bracket is no escape.
      {"<<LOCAL_MACHINE\\Software\\Vendor\\Path>", 2, nullptr},
  };
  Check(ExpandRefs, cases, std::size(cases));
}

TEST_F(ExpansionTest, LeadingSpecialFolderIsReplacedByItsPath) {
  const Case cases[] = {
      {"(PROGRAMS)\\Tools", 0, "C:\\Start\\Programs\\Tools"},
      {"(PROGRAMS)\\Example (x86)", 0, "C:\\Start\\Programs\\Example (x86)"},
      {"(programs)", 0, "C:\\Start\\Programs"},
      {"\"(STARTUP)\\x.lnk\"", 0, "\"C:\\Start\\Startup\\x.lnk\""},
      {"a(PROGRAMS)", 0, "a(PROGRAMS)"},
      {"(FONTS)\\x", 1, nullptr},
      {"(BITBUCKET)", 1, nullptr},
      {"(PROGRAMS", 1, nullptr},
      {"", 1, nullptr},
      {"\"\"", 1, nullptr},
      {"%NOPE%", 1, nullptr},
  };
  Check(ExpandFull, cases, std::size(cases));
}

TEST_F(ExpansionTest, SelfReferencesFailInsteadOfLooping) {
  SetVar("LOOP", "x%LOOP%");
  SetVar("PING", "%PONG%");
  SetVar("PONG", "%PING%");
  SetVar("WIDE", "%WIDE%%WIDE%");
  ASSERT_EQ(SetRegValue("LOCAL_MACHINE\\Software\\Vendor\\Self",
                        "<LOCAL_MACHINE\\Software\\Vendor\\Self>"),
            0);
  struct Loop {
    const char* text;
    int (*expand)(TString&);
    int expected;  // 0: any failure
  } loops[] = {
      {"%LOOP%", ExpandVars, 0},
      {"%PING%", ExpandVars, 0},
      {"%WIDE%", ExpandVars, 0},
      {"<LOCAL_MACHINE\\Software\\Vendor\\Self>", ExpandRefs, 1},
  };
  for (const Loop& loop : loops) {
    TString expanded(loop.text);
    int status = loop.expand(expanded);
    EXPECT_NE(status, 0) << loop.text;
    if (loop.expected != 0) {
      EXPECT_EQ(status, loop.expected) << loop.text;
    }
    EXPECT_LE(expanded.size(), kMaxExpandedLength) << loop.text;
  }
}

}  // namespace
