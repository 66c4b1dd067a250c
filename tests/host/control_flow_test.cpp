#include "script/control_flow.h"

#include <algorithm>
#include <vector>

#include "script_fixture.h"

namespace {

using ControlFlowTest = ScriptTest;

TEST_F(ControlFlowTest, AssignmentStoresTheTextUnexpanded) {
  WriteScript(
      "[main]\n"
      "%Dir=a\n%DIR=b\n%A=%B%\n%B=x\n%=empty-named\n"
      "^C:\\out.ini{r}dir=%Dir%/%DIR%\n^C:\\out.ini{r}a=%A%\n^C:\\out.ini{r}e=%%\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(Var("A"), "%B%");
  EXPECT_EQ(Var("dir"), "<none>");
  // Keys compare without case, so %DIR repeats %Dir and runs with its value: two variables.
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "dir"), "a/a");
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "a"), "x");
  EXPECT_EQ(ReadIni("C:\\out.ini", "r", "e"), "empty-named");
}

TEST_F(ControlFlowTest, BuiltinsAreReadOnlyAndStopTheSection) {
  WriteScript("[main]\n%WINDIR=c:\\other\n%AFTER=ran\n");
  EXPECT_EQ(Run("main"), 1);
  EXPECT_EQ(Var("WINDIR"), "c:\\windows");
  EXPECT_EQ(Var("AFTER"), "<none>");
}

TEST_F(ControlFlowTest, BracketedMultimediaQueryIsReplacedByItsReply) {
  host::SetMciReply("12");
  SetVar("DEV", "cdaudio");
  struct Case {
    const char* value;
    const char* stored;
    const char* sent;  // null: nothing sent
  } cases[] = {
      {"[status %DEV% number of tracks] tracks", "12 tracks", "status cdaudio number of tracks"},
      {"[x] rest", "12 rest", "x"},
      {"[open cdaudio", "[open cdaudio", nullptr},
      {"a[x]", "a[x]", nullptr},
      {"[x]%DEV%", "12%DEV%", "x"},
  };
  for (const Case& c : cases) {
    host::SetMciReply("12");
    std::string before = host::LastMciCommand();
    EXPECT_EQ(CommandAssign("T", c.value), 0) << c.value;
    EXPECT_EQ(Var("T"), c.stored) << c.value;
    if (c.sent)
      EXPECT_EQ(host::LastMciCommand(), c.sent) << c.value;
    else
      EXPECT_EQ(host::LastMciCommand(), before) << c.value;
  }
  EXPECT_EQ(CommandAssign("T", "[%NOPE%] x"), 1);
  EXPECT_EQ(Var("T"), "12%DEV%");
  // The query is sent before the read-only test refuses the assignment.
  EXPECT_EQ(CommandAssign("WINDIR", "[play it]"), 1);
  EXPECT_EQ(host::LastMciCommand(), "play it");
}

TEST_F(ControlFlowTest, ConditionalComparesExpandedTextsCaseSensitively) {
  WriteScript(
      "[english]\n%RAN=english\n"
      "[empty]\n%RAN=empty\n"
      "[main]\n?LANG:E=english\n?NOVAR:x=english\n?EMPTY:=empty\n");
  SetVar("LANG", "e");
  SetVar("EMPTY", "");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(Var("RAN"), "empty");
  SetVar("RAN", "");
  SetVar("EMPTY", "x");
  SetVar("REF", "E");
  SetVar("LANG", "%REF%");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(Var("RAN"), "english");
}

TEST_F(ControlFlowTest, SwitchRunsEveryMatchingCaseOrTheDefault) {
  // Each case section records itself; "again" also records whether "english" ran before it.
  WriteScript(
      "[english]\n%english=ran\n"
      "[hungarian]\n%hungarian=ran\n"
      "[other]\n%other=ran\n"
      "[again]\n%again=ran\n?english:ran=afterEnglish\n"
      "[afterEnglish]\n%order=english,again\n"
      "[langcase]\nE=english\nM=hungarian\n*=other\n%DEFLANG%=again\n"
      "[main]\n?LANG=langcase\n");
  SetVar("DEFLANG", "E");
  struct Case {
    const char* lang;
    std::vector<const char*> ran;
  } cases[] = {{"M", {"hungarian"}}, {"X", {"other"}}, {"E", {"english", "again", "order"}}};
  for (const Case& c : cases) {
    for (const char* name : {"english", "hungarian", "other", "again", "order"}) SetVar(name, "");
    SetVar("LANG", c.lang);
    EXPECT_EQ(Run("main"), 0) << c.lang;
    for (const char* name : {"english", "hungarian", "other", "again", "order"}) {
      bool expected = std::find_if(c.ran.begin(), c.ran.end(), [&](const char* n) {
                        return std::string(n) == name;
                      }) != c.ran.end();
      EXPECT_EQ(!Var(name).empty(), expected) << c.lang << " " << name;
    }
  }
}

TEST_F(ControlFlowTest, SwitchStopsAtAFailingCaseAndReportsExpansionFailures) {
  WriteScript(
      "[fails]\nabort=\n"
      "[ok]\n%RAN=yes\n"
      "[twice]\nE=fails\n%DEFLANG%=ok\n"
      "[badlabel]\n%NOPE%=ok\n*=ok\n"
      "[lateDefault]\nE=ok\n*=fails\n"
      "[failAfterDefault]\n*=ok\n%NOPE%=x\n"
      "[afterFail]\n?LANG=failAfterDefault\n"
      "[main]\n?LANG=twice\n"
      "[bad]\n?LANG=badlabel\n"
      "[late]\n?LANG=lateDefault\n"
      "[missing]\n?LANG=nowhere\n"
      "[novar]\n?NOVAR=twice\n");
  SetVar("DEFLANG", "E");
  SetVar("LANG", "E");
  EXPECT_EQ(Run("main"), 1);
  EXPECT_EQ(Var("RAN"), "<none>");
  EXPECT_EQ(Run("bad"), 1);
  EXPECT_EQ(Var("RAN"), "<none>");
  EXPECT_EQ(Run("late"), 0);
  EXPECT_EQ(Var("RAN"), "yes");
  // A label that fails to expand stops the case list, but a default recorded before it runs
  // (no label matched), and its status replaces the failure.
  SetVar("RAN", "");
  EXPECT_EQ(Run("afterFail"), 0);
  EXPECT_EQ(Var("RAN"), "yes");
  EXPECT_EQ(Run("missing"), 0);
  EXPECT_EQ(Run("novar"), 0);
  // An unclosed "<" at offset 4 of the switched value: the switch returns its position + 1.
  SetVar("LANG", "abcd<x");
  EXPECT_EQ(Run("main"), 5);
}

TEST_F(ControlFlowTest, NestedSwitchRestoresTheOuterState) {
  // The case "Y" runs a section holding a switch of its own; afterwards the outer case list
  // goes on comparing with its own value, and its match and default are as before.
  WriteScript(
      "[inner]\n*=innerDefault\nA=innerA\n"
      "[innerA]\n%innerA=ran\n"
      "[innerDefault]\n%innerDefault=ran\n"
      "[outerDefault]\n%outerDefault=ran\n"
      "[doInner]\n?INNER=inner\n"
      "[again]\n%again=ran\n"
      "[outerCases]\n*=outerDefault\nY=doInner\nY2=nothing\n%YES%=again\n"
      "[main]\n?OUTER=outerCases\n");
  struct Case {
    const char* outer;
    const char* inner;
    const char* ran;
  } cases[] = {
      {"Y", "A", "innerA again"}, {"Y", "B", "innerDefault again"}, {"N", "A", "outerDefault"}};
  for (const Case& c : cases) {
    std::string ran;
    for (const char* name : {"innerA", "innerDefault", "outerDefault", "again"}) SetVar(name, "");
    SetVar("YES", "Y");
    SetVar("OUTER", c.outer);
    SetVar("INNER", c.inner);
    EXPECT_EQ(Run("main"), 0);
    for (const char* name : {"innerA", "innerDefault", "outerDefault", "again"})
      if (!Var(name).empty()) ran += (ran.empty() ? "" : " ") + std::string(name);
    EXPECT_EQ(ran, c.ran) << c.outer << c.inner;
  }
  EXPECT_TRUE(CaseValue.empty());
  EXPECT_TRUE(DefaultCase.empty());
  EXPECT_FALSE(CaseMatched);
}

TEST_F(ControlFlowTest, SubAbortAndErrorUnwindNestedSections) {
  WriteScript(
      "[main]\nerror=on%WHICH%\nsub=level1\n%AFTER=main\n"
      "[level1]\nsub1=level2\n%AFTER=level1\n"
      "[level2]\n%REACHED=yes\nabort=\n%AFTER=level2\n"
      "[calls-missing]\nsub=does-not-exist\n%AFTER=yes\n");
  SetVar("WHICH", "fail");
  EXPECT_EQ(Run("main"), 1);
  EXPECT_EQ(Var("REACHED"), "yes");
  EXPECT_EQ(Var("AFTER"), "<none>");
  EXPECT_STREQ(ErrorSection.c_str(), "onfail");
  EXPECT_EQ(Run("calls-missing"), 0);
  EXPECT_EQ(Var("AFTER"), "yes");
  EXPECT_EQ(ExecuteCommand("error", "%NOPE%", ProcedureFor(nullptr)), 1);
  EXPECT_EQ(ExecuteCommand("sub", "%NOPE%", ProcedureFor(nullptr)), 1);
}

TEST_F(ControlFlowTest, EndlessRecursionEndsWithAFailure) {
  WriteScript("[main]\nsub=main\n[ping]\nsub=pong\n[pong]\nsub=ping\n");
  EXPECT_EQ(Run("main"), kDepthExceededStatus);
  EXPECT_EQ(Run("ping"), kDepthExceededStatus);
  // The bound is on nesting, not on the number of runs: the next run starts afresh.
  WriteScript("[main]\n%X=fine\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(Var("X"), "fine");
}

// Records the context window of every entry it is handed, then carries the entry out.
std::vector<std::pair<std::string, WindowHandle>> SeenWindows;
int RecordWindow(const char* key, const char* value, const Procedure& procedure) {
  SeenWindows.emplace_back(key, procedure.window);
  return ExecuteCommand(key, value, procedure);
}

TEST_F(ControlFlowTest, EveryNestedSectionRunsInTheCallersWindow) {
  WriteScript(
      "[main]\nsub=viaSub\n?X:1=viaIf\n?X=cases\n?Y=cases\nversion=v\n"
      "[viaSub]\n%inSub=1\n[viaIf]\n%inIf=1\n[cases]\n1=viaCase\n*=viaDefault\n"
      "[viaCase]\n%inCase=1\n[viaDefault]\n%inDefault=1\n"
      "[v]\ncompany=C\nproduct=P\nversion=1\nok=viaVersion\n[viaVersion]\n%inVersion=1\n");
  SetVar("X", "1");
  SetVar("Y", "2");
  SeenWindows.clear();
  WindowHandle window = reinterpret_cast<WindowHandle>(0x1234);
  EXPECT_EQ(RunProcedure("main", Procedure{window, RecordWindow}), 0);
  std::vector<std::string> keys;
  for (const auto& seen : SeenWindows) {
    keys.push_back(seen.first);
    EXPECT_EQ(seen.second, window) << seen.first;
  }
  for (const char* key : {"%inSub", "%inIf", "%inCase", "%inDefault", "%inVersion"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

}  // namespace
