#include "regpath/reg_path.h"
#include "script_fixture.h"

namespace {

class RegistryCommandTest : public ScriptTest {
 protected:
  std::string Value(const char* valuePath) {
    char text[kRegValueBufferSize];
    return QueryRegValue(valuePath, text, sizeof text) == 0 ? text : "<none>";
  }
};

TEST_F(RegistryCommandTest, CommandsReportTheirStatuses) {
  SetVar("ROOT", "CURRENT_USER\\Software");
  struct Case {
    const char* key;
    const char* value;
    int status;
  } cases[] = {
      {"regaddkey", "%ROOT%\\A\\B\\C", 0},
      {"regaddkey2", "CURRENT_USER", 0},
      {"regaddkey3", "HKEY_CURRENT_USER\\X", 1},
      {"regaddkey4", "%NOPE%", 1},
      {"#%ROOT%\\A\\B\\C\\num", "#1", 0},
      {"#%ROOT%\\A\\B\\C\\text", "##1", 0},
      {"#%ROOT%\\A\\B\\C\\", "unnamed", 0},
      {"#LOCAL_MACHINE", "x", 1},
      {"#%ROOT%\\Missing\\v", "x", 1},
      {"#%ROOT%\\A\\v", "%NOPE%", 1},
      {"#%NOPE%\\v", "x", 1},
      {"regdelkey", "%ROOT%\\Nowhere", 0},
      {"regdelkey2", "current_user\\Software", 0},
      {"regdelkey3", "CURRENT_USER", 0},
      {"regdelkey4", "%NOPE%", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExecuteCommand(c.key, c.value, ProcedureFor(nullptr)), c.status) << c.key;
  EXPECT_TRUE(KeyExists("CURRENT_USER\\Software\\A\\B\\C"));
  EXPECT_FALSE(KeyExists("CURRENT_USER\\Software\\Missing"));
  EXPECT_EQ(Value("CURRENT_USER\\Software\\A\\B\\C\\num"), "#1");
  EXPECT_EQ(Value("CURRENT_USER\\Software\\A\\B\\C\\text"), "#1");
  EXPECT_EQ(Value("CURRENT_USER\\Software\\A\\B\\C\\"), "unnamed");
}

TEST_F(RegistryCommandTest, TextsAreStoredWithTheirTerminatingZero) {
  // Other programs read the data as stored: a REG_SZ without its zero is a damaged value.
  ASSERT_EQ(ExecuteCommand("regaddkey", "CURRENT_USER\\Software\\T", ProcedureFor(nullptr)), 0);
  for (const char* text : {"abc", "##hash", ""}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(ExecuteCommand("#CURRENT_USER\\Software\\T\\v", text, ProcedureFor(nullptr)), 0);
    reg::OwnedKey key;
    ASSERT_EQ(reg::OpenKey(reg::kCurrentUser, "Software\\T", key.Out()), reg::kSuccess);
    char data[64];
    memset(data, 'z', sizeof data);
    uint32_t type = 0;
    uint32_t size = sizeof data;
    ASSERT_EQ(reg::QueryValue(key.Get(), "v", &type, data, &size), reg::kSuccess);
    std::string stored = text[0] == '#' ? text + 1 : text;
    EXPECT_EQ(type, reg::kTypeSz);
    EXPECT_EQ(size, stored.size() + 1);
    EXPECT_EQ(std::string(data, size), stored + std::string(1, '\0'));
  }
}

TEST_F(RegistryCommandTest, FailedWriteStopsTheSectionAndDeletionCleansParents) {
  WriteScript(
      "[main]\nregaddkey=LOCAL_MACHINE\\Software\\A\\B\\C\nregaddkey2=LOCAL_MACHINE\\Software\\Z\n"
      "regdelkey=LOCAL_MACHINE\\Software\\A\\B\nregdelkey2=LOCAL_MACHINE\\Software\\Gone\n"
      "#LOCAL_MACHINE\\Software\\Missing\\v=1\n#LOCAL_MACHINE\\Software\\Z\\after=1\n");
  EXPECT_EQ(Run("main"), 1);
  EXPECT_FALSE(KeyExists("LOCAL_MACHINE\\Software\\A"));
  EXPECT_TRUE(KeyExists("LOCAL_MACHINE\\Software\\Z"));
  EXPECT_EQ(Value("LOCAL_MACHINE\\Software\\Z\\after"), "<none>");
}

TEST_F(RegistryCommandTest, RefusedKeysFailToCreateButNotToDelete) {
  reg::Key key;
  ASSERT_EQ(CreateRegKey("LOCAL_MACHINE\\Software\\Locked\\Child", &key), 0);
  reg::CloseKey(key);
  host::DenyRegistryKey("HKEY_LOCAL_MACHINE\\Software\\Locked", true);
  EXPECT_EQ(
      ExecuteCommand("regaddkey", "LOCAL_MACHINE\\Software\\Locked\\New", ProcedureFor(nullptr)),
      1);
  EXPECT_EQ(ExecuteCommand("#LOCAL_MACHINE\\Software\\Locked\\v", "x", ProcedureFor(nullptr)), 1);
  EXPECT_EQ(ExecuteCommand("regdelkey", "LOCAL_MACHINE\\Software\\Locked", ProcedureFor(nullptr)),
            0);
  host::DenyRegistryKey("HKEY_LOCAL_MACHINE\\Software\\Locked", false);
  EXPECT_TRUE(KeyExists("LOCAL_MACHINE\\Software\\Locked\\Child"));
}

TEST_F(RegistryCommandTest, ProfileEntryWrites) {
  SetVar("DIR", "C:\\Example");
  SetVar("LEVEL", "2");
  WriteFile("WINDOWS/WIN.INI", "[windows]\nrun=\n");
  std::filesystem::create_directories(root_ + "/Example");
  struct Case {
    const char* key;
    const char* value;
    int status;
  } cases[] = {
      {"^%DIR%\\example.ini{Options}Level", "%LEVEL%", 0},
      {"^{windows}load", "example.exe", 0},
      {"^relative.ini{S}k", "in windows dir", 0},
      {"^%DIR%\\example.ini{Options}Empty", "", 0},
      {"^%DIR%\\example.ini{Options}Literal", "<not a ref>", 0},
      {"^%DIR%\\example.ini{Options", "x", 1},
      {"^%DIR%\\example.ini", "x", 1},
      {"^%NOPE%{Options}k", "x", 1},
      {"^%DIR%\\example.ini{%NOPE%}k", "x", 1},
      {"^%DIR%\\example.ini{Options}%NOPE%", "x", 1},
      {"^%DIR%\\example.ini{Options}k", "%NOPE%", 1},
      {"^(FONTS){Options}k", "x", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExecuteCommand(c.key, c.value, ProcedureFor(nullptr)), c.status) << c.key;
  EXPECT_EQ(ReadIni("C:\\Example\\example.ini", "Options", "Level"), "2");
  EXPECT_EQ(ReadIni("C:\\Example\\example.ini", "Options", "Literal"), "<not a ref>");
  EXPECT_EQ(ReadIni("C:\\WINDOWS\\WIN.INI", "windows", "load"), "example.exe");
  EXPECT_EQ(ReadIni("C:\\WINDOWS\\relative.ini", "S", "k"), "in windows dir");
  host::DenyProfileWrites("C:\\Example\\example.ini", true);
  EXPECT_EQ(ExecuteCommand("^%DIR%\\example.ini{Options}Level", "3", ProcedureFor(nullptr)), 1);
  EXPECT_EQ(ReadIni("C:\\Example\\example.ini", "Options", "Level"), "2");
}

}  // namespace
