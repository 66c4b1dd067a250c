// Which command an entry's key selects in tallow.exe: command words match the beginning of the
// key in any letter case, whatever follows them; a shortened word or another first character
// matches nothing. A value that cannot be expanded (%NOPE%) shows whether a command took the
// entry and expanded it: the section stops, and the error section runs.
#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

struct DispatchCase {
  const char* name;
  const char* entries;
  const char* expected;  // "went on" or "stopped"
  const char* extraSections;
};

class DispatcherTest : public InstallerTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatcherTest, KeySelectsTheCommand) {
  const DispatchCase& c = GetParam();
  EXPECT_EQ(RunGuarded(c.entries, c.extraSections ? c.extraSections : ""), c.expected);
}

constexpr const char* kStopped = "stopped";
constexpr const char* kWentOn = "went on";

const DispatchCase kDispatchCases[] = {
    // Any text may follow a command word, in any letter case.
    {"AbortWithText", "ABORTnow=", kStopped, nullptr},
    {"SubWithText", "SubRoutine=%NOPE%", kStopped, nullptr},
    {"SubstIsSub", "subst=%NOPE%", kStopped, nullptr},
    {"SubOfTheEmptyNameRunsNothing", "sub=", kWentOn, "[]\nabort=\n"},
    {"ErrorWithText", "Error_handler=%NOPE%", kStopped, nullptr},
    {"WaitForWithText", "WaitFor1=%NOPE%", kStopped, nullptr},
    {"WaitToWithText", "waitTO_x=%NOPE%", kStopped, nullptr},
    {"MciWithText", "MCIcommand=%NOPE%", kStopped, nullptr},
    {"RegAddKeyWithText", "RegAddKey2=%NOPE%", kStopped, nullptr},
    {"RegDelKeyWithText", "REGDELKEYold=%NOPE%", kStopped, nullptr},
    {"UninstallWithText", "uninstall_old=%NOPE%", kStopped, nullptr},
    {"TitleWithText", "Title2=%NOPE%", kStopped, nullptr},
    {"RunWithDigit", "RUN2=%NOPE%", kStopped, nullptr},
    {"RunWithText", "Run_setup=%NOPE%", kStopped, nullptr},
    {"RunnerIsRun", "runner=%NOPE%", kStopped, nullptr},
    {"StartWithText", "STARTer=%NOPE%", kStopped, nullptr},
    // Section commands: a section that does not exist fails each of these.
    {"IniFileIsIni", "inifile=no_such_section", kStopped, nullptr},
    {"RegistryWithText", "Registry_app=no_such_section", kStopped, nullptr},
    {"VersionWithText", "version2=no_such_section", kStopped, nullptr},
    {"DialogWithText", "DIALOG_welcome=no_such_section", kStopped, nullptr},
    // Commands whose value is not expanded, or whose failed expansion lets the section go on.
    {"FileDelGoesOnWhenItsPatternFails", "FileDel_old=%NOPE%", kWentOn, nullptr},
    {"CheckSpaceDoesNothing", "checkspace1=%NOPE%", kWentOn, nullptr},
    {"SendCommandIsNotExpanded", "sendcommand1=%NOPE%,%NOPE%,%NOPE%,%NOPE%", kWentOn, nullptr},
    {"SendCommandNeedsThreeCommas", "SendCommand_x=a,b,c", kStopped, nullptr},
    // Shortened words and other first characters match nothing.
    {"ShortenedAbort", "abor=", kWentOn, nullptr},
    {"ShortenedSub", "su=%NOPE%", kWentOn, nullptr},
    {"ShortenedWait", "wait=%NOPE%", kWentOn, nullptr},
    {"ShortenedRegistryWord", "reg=%NOPE%", kWentOn, nullptr},
    {"ShortenedIni", "in=no_such_section", kWentOn, nullptr},
    {"ShortenedTitle", "tit=%NOPE%", kWentOn, nullptr},
    {"ShortenedRun", "ru=%NOPE%", kWentOn, nullptr},
    {"ShortenedStart", "star=%NOPE%", kWentOn, nullptr},
    {"WordAfterAnotherCharacter", "_run=%NOPE%\n.abort=\n2abort=", kWentOn, nullptr},
    // The sign "?": a conditional expands its comparison text before it looks for the variable;
    // a switch on a variable that does not exist runs nothing.
    {"ConditionalTextFailsWithoutTheVariable", "?NOVAR:%NOPE%=x", kStopped, nullptr},
    {"SwitchOnAMissingVariable", "?NOVAR=%NOPE%", kWentOn, nullptr},
    // "%" and "?" alone name the variable with the empty name.
    {"SwitchOnTheEmptyName", "%=E\n?=cases", kStopped, "[cases]\nE=aborting\n[aborting]\nabort=\n"},
    {"SwitchOnAnUnsetEmptyName", "?=cases", kWentOn, "[cases]\n*=aborting\n[aborting]\nabort=\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DispatcherTest, ::testing::ValuesIn(kDispatchCases),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
