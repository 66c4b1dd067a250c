// Conditionals and switches: which sections they run.
#include <string>
#include <vector>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

// Sections that record their run under {ran}.
std::string Markers(const std::vector<const char*>& names) {
  std::string text;
  for (const char* name : names) {
    text += std::string("[") + name + "]\n^$RESULTS{ran}" + name + "=1\n";
  }
  return text;
}

class ControlFlowTest : public InstallerTest {
 protected:
  // The marker sections of `names` that ran, comma-separated, in the order given.
  std::string Ran(const std::vector<const char*>& names) const {
    std::string ran;
    for (const char* name : names) {
      if (Result("ran", name) != kMissing) ran += std::string(ran.empty() ? "" : ",") + name;
    }
    return ran;
  }
};

TEST_F(ControlFlowTest, ConditionalComparesExpandedTextsExactly) {
  ASSERT_TRUE(
      RunScript("[main]\n"
                "%LANG=E\n"
                "%EMPTY=\n"
                "%DEF=E\n"
                "%CASEVAR=E\n"
                "%INDIRECT=%DEF%\n"
                "?LANG:E=equal\n"
                "?CASEVAR:e=other_case\n"
                "?EMPTY:=empty_value\n"
                "?NOVAR:=no_variable\n"
                "?LANG:%DEF%=value_expanded\n"
                "?INDIRECT:E=variable_expanded\n"
                "?LANG:E:x=extra_colon\n"
                "%SECTION=section_expanded\n"
                "?DEF:E=%SECTION%\n" +
                Markers({"equal", "other_case", "empty_value", "no_variable", "value_expanded",
                         "variable_expanded", "extra_colon", "section_expanded"})));
  EXPECT_EQ(Ran({"equal", "other_case", "empty_value", "no_variable", "value_expanded",
                 "variable_expanded", "extra_colon", "section_expanded"}),
            "equal,empty_value,value_expanded,variable_expanded,section_expanded");
}

// The multimedia interface's reply to `command`, as this process gets it; "" when it fails.
std::string MciReply(const char* command) {
  HMODULE winmm = LoadLibraryA("winmm.dll");
  if (!winmm) return "";
  using SendString = DWORD(WINAPI*)(LPCSTR, LPSTR, UINT, HWND);
  // Through the generic function type, which any function pointer may be cast to and from.
  auto send = reinterpret_cast<SendString>(
      reinterpret_cast<void (*)()>(GetProcAddress(winmm, "mciSendStringA")));
  char reply[1024] = "";
  if (!send || send(command, reply, sizeof reply, nullptr) != 0) reply[0] = '\0';
  FreeLibrary(winmm);
  return reply;
}

// "%" stores its value as written, except a leading bracketed command, whose text is expanded
// and sent to the multimedia interface and whose reply takes the brackets' place.
TEST_F(ControlFlowTest, AssignmentReplacesALeadingBracketedCommandByItsReply) {
  ASSERT_TRUE(
      RunScript("[main]\n"
                "error=on_error\n"
                "%WHAT=all\n"
                "%COUNT=[sysinfo %WHAT% quantity] devices\n"
                "%FAILED=[no such command] rest\n"
                "%UNCLOSED=[open cdaudio\n"
                "%INSIDE=a[sysinfo all quantity]\n"
                "%B=x\n"
                "%AFTER=[sysinfo all quantity]%B%\n"
                "^$RESULTS{v}count=%COUNT%\n"
                "^$RESULTS{v}failed=[%FAILED%]\n"
                "^$RESULTS{v}unclosed=%UNCLOSED%\n"
                "^$RESULTS{v}inside=%INSIDE%\n"
                "^$RESULTS{v}after=%AFTER%\n"
                "%NEW=[sysinfo %NOPE% quantity]\n"
                "^$RESULTS{v}not_reached=1\n"
                "[on_error]\n"
                "^$RESULTS{v}on_error=1\n"
                "^$RESULTS{v}new=[%NEW%]\n"));
  const std::string count = MciReply("sysinfo all quantity");
  EXPECT_EQ(Result("v", "count"), count + " devices");
  EXPECT_EQ(Result("v", "failed"), "[ rest]");
  EXPECT_EQ(Result("v", "unclosed"), "[open cdaudio");
  EXPECT_EQ(Result("v", "inside"), "a[sysinfo all quantity]");
  EXPECT_EQ(Result("v", "after"), count + "x");
  // A bracket text that fails to expand stops the section and creates no variable.
  EXPECT_EQ(Result("v", "not_reached"), kMissing);
  EXPECT_EQ(Result("v", "on_error"), "1");
  EXPECT_EQ(Result("v", "new"), kMissing);
}

// One case list for every switch test: the labels E, M and %DEFLANG% (holding E), a label A
// whose section aborts, a label %ALSO_A% (holding A) after it, and the default.
constexpr const char* kSwitchScript =
    "[main]\n"
    "error=on_error\n"
    "%DEFLANG=E\n"
    "%ALSO_A=A\n"
    "?LANG=langcase\n"
    "^$RESULTS{ran}after_switch=1\n"
    "[langcase]\n"
    "E=english\n"
    "M=hungarian\n"
    "%DEFLANG%=english_again\n"
    "A=aborting\n"
    "%ALSO_A%=after_abort\n"
    "*=other\n"
    "[aborting]\n"
    "^$RESULTS{ran}aborting=1\n"
    "abort=\n"
    "[on_error]\n"
    "^$RESULTS{ran}on_error=1\n";

struct SwitchCase {
  const char* name;
  const char* setup;  // [main] entries before the others: the variable and the case list
  const char* ran;
};

class SwitchTest : public ControlFlowTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, RunsEveryMatchingCaseElseTheDefault) {
  const SwitchCase& c = GetParam();
  std::string script = kSwitchScript;
  script.insert(script.find("?LANG="), c.setup);
  ASSERT_TRUE(RunScript(
      script + Markers({"english", "hungarian", "english_again", "after_abort", "other"})));
  EXPECT_EQ(Ran({"english", "hungarian", "english_again", "aborting", "after_abort", "other",
                 "after_switch", "on_error"}),
            c.ran);
}

const SwitchCase kSwitchCases[] = {
    {"OneLabelMatches", "%LANG=M\n", "hungarian,after_switch"},
    {"NoLabelMatchesSoTheDefaultRuns", "%LANG=X\n", "other,after_switch"},
    {"TwoLabelsExpandToTheValue", "%LANG=E\n", "english,english_again,after_switch"},
    {"ValueIsExpanded", "%LANG=%DEFLANG%\n", "english,english_again,after_switch"},
    {"LabelsAreCaseSensitive", "%LANG=m\n", "other,after_switch"},
    {"FailingCaseStopsTheListAndTheCaller", "%LANG=A\n", "aborting,on_error"},
    {"NoSuchVariableRunsNothing", "", "after_switch"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SwitchTest, ::testing::ValuesIn(kSwitchCases),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                           return std::string(info.param.name);
                         });

// Switches whose case lists, labels or values are out of the ordinary: each script runs, and
// the marker sections that ran are the ones expected.
struct ScriptCase {
  const char* name;
  std::string script;  // without its marker sections
  std::vector<const char*> markers;
  std::vector<const char*> observed;  // the sections looked for, markers or not
  const char* ran;
};

class SwitchScriptTest : public ControlFlowTest,
                         public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(SwitchScriptTest, RunsTheExpectedSections) {
  const ScriptCase& c = GetParam();
  ASSERT_TRUE(RunScript(c.script + Markers(c.markers)));
  EXPECT_EQ(Ran(c.observed), c.ran);
}

const ScriptCase kSwitchScripts[] = {
    // A default anywhere in the case list runs only without a match.
    {"DefaultFirstWithAMatch",
     "[main]\n%LANG=M\n?LANG=defaultfirst\n[defaultfirst]\n*=other\nM=hungarian\n",
     {"hungarian", "other"},
     {"hungarian", "other"},
     "hungarian"},
    {"DefaultFirstWithoutAMatch",
     "[main]\n%LANG=X\n?LANG=defaultfirst\n[defaultfirst]\n*=other\nM=hungarian\n",
     {"hungarian", "other"},
     {"hungarian", "other"},
     "other"},
    {"LabelThatFailsToExpandStopsBeforeTheDefault",
     "[main]\nerror=on_error\n%LANG=E\n?LANG=badlabel\n^$RESULTS{ran}after_switch=1\n"
     "[badlabel]\n%NOPE%=english\n*=other\n",
     {"english", "other", "on_error"},
     {"english", "other", "after_switch", "on_error"},
     "on_error"},
    // A label that fails to expand ends the case list, but a default recorded before it still
    // runs when no label matched, and its status replaces the failure.
    {"DefaultBeforeAFailingLabelStillRuns",
     "[main]\nerror=on_error\n%LANG=E\n?LANG=badlabel\n^$RESULTS{ran}after_switch=1\n"
     "[badlabel]\n*=other\n%NOPE%=english\nE=english\n",
     {"english", "other", "on_error"},
     {"english", "other", "after_switch", "on_error"},
     "other,after_switch"},
    {"SwitchOnAValueThatFailsToExpandRunsNoCase",
     "[main]\nerror=on_error\n%LANG=abc<def\n?LANG=cases\n^$RESULTS{ran}after_switch=1\n"
     "[cases]\nabc<def=english\n*=other\n",
     {"english", "other", "on_error"},
     {"english", "other", "after_switch", "on_error"},
     "on_error"},
    {"MissingCaseSectionRunsNothing",
     "[main]\n%LANG=E\n?LANG=no_such_cases\n^$RESULTS{ran}after_switch=1\n",
     {},
     {"after_switch"},
     "after_switch"},
    // A switch inside a case section keeps the outer switch's state: its default and its match
    // flag are as they were when the inner switch ends.
    {"NestedSwitchesKeepTheOuterState",
     "[main]\n%OUTER=Z\n%INNER=none\n?OUTER=outer_cases\n"
     "[outer_cases]\n*=outer_default\nZ=run_inner\nZ2=never\n"
     "[run_inner]\n^$RESULTS{ran}run_inner=1\n?INNER=inner_cases\n"
     "[inner_cases]\nx=never\n*=inner_default\n",
     {"outer_default", "inner_default", "never"},
     {"run_inner", "inner_default", "outer_default", "never"},
     "run_inner,inner_default"},
    // The inner switch starts without a default: the outer one's "*" does not leak into it.
    {"NestedSwitchStartsWithoutTheOuterDefault",
     "[main]\n%OUTER=Z\n%INNER=none\n?OUTER=outer_cases\n^$RESULTS{ran}after_switch=1\n"
     "[outer_cases]\n*=outer_default\nZ=run_inner\n"
     "[run_inner]\n?INNER=inner_cases\n"
     "[inner_cases]\nx=never\n",
     {"outer_default", "never"},
     {"outer_default", "never", "after_switch"},
     "after_switch"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SwitchScriptTest, ::testing::ValuesIn(kSwitchScripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
