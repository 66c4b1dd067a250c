// "@": the execute string sent to the program-group manager, and what happens without one.
#include <string>
#include <vector>

#include "actions/progman_command.h"
#include "script_fixture.h"

namespace {

using ProgmanTest = ScriptTest;

TEST_F(ProgmanTest, SendsTheCommandNameUpToItsFirstDigitWithTheExpandedArguments) {
  SetVar("GROUP", "Tools");
  struct Case {
    const char* key;
    const char* value;
    std::string sent;  // the exact bytes, terminating zero included
  } cases[] = {
      {"@CreateGroup1", "%GROUP%", std::string("[CreateGroup(Tools)]\0", 21)},
      {"@AddItem12x", "c:\\app\\a.exe,\"A (1)\",[x]",
       std::string("[AddItem(c:\\app\\a.exe,\"A (1)\",[x])]\0", 36)},
      {"@1", "x", std::string("[(x)]\0", 6)},
      {"@ShowGroup", "", std::string("[ShowGroup()]\0", 14)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExecuteCommand(c.key, c.value, ProcedureFor(nullptr)), 0) << c.key;
    ASSERT_FALSE(host::ProgramManagerExecutes().empty());
    EXPECT_EQ(host::ProgramManagerExecutes().back(), c.sent) << c.key;
  }
}

TEST_F(ProgmanTest, FailuresAreSilentExceptAFailedExpansion) {
  EXPECT_EQ(ExecuteCommand("@CreateGroup", "%NOPE%", ProcedureFor(nullptr)), 1);
  EXPECT_TRUE(host::ProgramManagerExecutes().empty());
  host::SetProgramManagerConnected(false);
  EXPECT_EQ(CommandProgman("CreateGroup", "Tools"), 0);
  EXPECT_TRUE(host::ProgramManagerExecutes().empty());
}

}  // namespace
