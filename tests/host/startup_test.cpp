#include "app/startup.h"

#include "app/builtins.h"
#include "regpath/reg_path.h"
#include "script/control_flow.h"
#include "script/expansion.h"
#include "script_fixture.h"

namespace {

class BuiltinTest : public ScriptTest {
 protected:
  void Prepare(const char* modulePath) {
    ReleaseScriptState();
    PrepareScriptState(modulePath);
  }
};

TEST_F(BuiltinTest, ProgramDirectoryAndDriveComeLowerCasedFromTheModulePath) {
  struct Case {
    const char* module;
    const char* progdir;
    const char* progdrive;
  } cases[] = {
      {"C:\\Program Files\\Setup\\TALLOW.EXE", "c:\\program files\\setup", "c:"},
      {"c:\\tallow.exe", "c:", "c:"},
      {"D:\\CD\\tallow.exe", "d:\\cd", "d:"},
      {"\\\\Server\\Share\\tallow.exe", "\\\\server\\share", ""},
  };
  for (const auto& c : cases) {
    Prepare(c.module);
    EXPECT_EQ(Var("PROGDIR"), c.progdir) << c.module;
    EXPECT_EQ(Var("PROGDRIVE"), c.progdrive) << c.module;
  }
}

TEST_F(BuiltinTest, SystemFactsBecomeReadOnlyVariablesInOrder) {
  host::SetWindowsDirectory("C:\\WinNT");
  host::SetSystemDirectory("C:\\WinNT\\System32");
  host::SetVersion(0x0A2B0004u | (3u << 8), 2);
  std::filesystem::create_directories(root_ + "/WinNT/FONTS");
  reg::Key key;
  ASSERT_EQ(CreateRegKey("LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion", &key), 0);
  reg::CloseKey(key);
  SetRegValue("LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir",
              "C:\\Program Files");
  Prepare("C:\\tallow\\tallow.exe");

  const char* expected[][2] = {
      {"PROGDIR", "c:\\tallow"},
      {"PROGDRIVE", "c:"},
      {"WINDIR", "c:\\winnt"},
      {"FONTDIR", "c:\\winnt\\FONTS"},
      {"WINSYSDIR", "c:\\winnt\\system32"},
      {"PROGRAMFILESDIR", "C:\\Program Files"},
      {"WINVER", "4.3"},
      {"DOSVER", "10.43"},
  };
  ASSERT_EQ(Vars->Count(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < Vars->Count(); ++i) {
    EXPECT_STREQ((*Vars)[i].Name.c_str(), expected[i][0]);
    EXPECT_STREQ((*Vars)[i].Value.c_str(), expected[i][1]) << expected[i][0];
    EXPECT_EQ((*Vars)[i].ReadOnly, 1);
  }
  EXPECT_EQ(PlatformId, 2u);
  EXPECT_STREQ(FontsKey.c_str(), kFontsKeyNt);
  EXPECT_TRUE(host::ShutdownPrivilegeRequested());
}

TEST_F(BuiltinTest, MissingFontsDirectoryAndNonNtPlatform) {
  host::ResetPlatform();
  host::MapDrive('C', root_);
  host::SetVersion(0xC0000A04u, 1);
  Prepare("C:\\tallow\\tallow.exe");
  EXPECT_EQ(Var("FONTDIR"), "%WINSYSDIR%");
  EXPECT_EQ(Var("COMMONFILESDIR"), "<none>");
  EXPECT_EQ(Var("DOSVER"), "192.0");
  EXPECT_EQ(Var("WINVER"), "4.10");
  EXPECT_STREQ(FontsKey.c_str(), kFontsKeyWindows);
  EXPECT_FALSE(host::ShutdownPrivilegeRequested());
  TString text("%FONTDIR%");
  ASSERT_EQ(ExpandVars(text), 0);
  EXPECT_STREQ(text.c_str(), "c:\\windows\\system32");
}

class StartupTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ReleaseScriptState();
  }
  // StartupRoutine releases its own state; give TearDown one to release.
  void TearDown() override {
    PrepareScriptState("C:\\tallow\\tallow.exe");
    ScriptTest::TearDown();
  }
  void Start(std::vector<const char*> args) {
    args.insert(args.begin(), "tallow.exe");
    ConfigureFromCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    StartupRoutine();
  }
  std::string Result(const char* key) { return ReadIni("C:\\out.ini", "r", key); }
};

TEST_F(StartupTest, ArgumentsResourcesAndDefaultsChooseScriptAndSection) {
  host::SetModulePath("C:\\setup\\tallow.exe");
  WriteFile("setup/tallow.ini", "[main]\n^C:\\out.ini{r}default=ran\n");
  WriteFile("setup/other.ini",
            "[main]\n^C:\\out.ini{r}one=main\n[second]\n^C:\\out.ini{r}two=second\n");
  WriteFile("setup/res.ini", "[resource]\n^C:\\out.ini{r}res=ran\n");
  Start({});
  EXPECT_EQ(Result("default"), "ran");
  Start({"C:\\setup\\other.ini"});
  EXPECT_EQ(Result("one"), "main");
  Start({"C:\\setup\\other.ini", "second"});
  EXPECT_EQ(Result("two"), "second");
  host::SetStringResource(1, "res.ini");
  host::SetStringResource(2, "resource");
  Start({});
  EXPECT_EQ(Result("res"), "ran");
  EXPECT_STREQ(ScriptPath.c_str(), "C:\\setup\\res.ini");
}

TEST_F(StartupTest, OverlongStartSectionRunsNothing) {
  std::string longName(32, 's');
  WriteFile("tallow/s.ini", "[" + longName + "]\n^C:\\out.ini{r}long=ran\n[" +
                                longName.substr(0, 31) + "]\n^C:\\out.ini{r}cut=ran\n");
  Start({"C:\\tallow\\s.ini", longName.c_str()});
  EXPECT_EQ(Result("long"), "");
  EXPECT_EQ(Result("cut"), "");
  Start({"C:\\tallow\\s.ini", longName.substr(0, 31).c_str()});
  EXPECT_EQ(Result("cut"), "ran");
}

TEST_F(StartupTest, ErrorSectionRunsOnlyAfterAFailure) {
  WriteFile("tallow/s.ini",
            "[ok]\nerror=handler\n^C:\\out.ini{r}ok=ran\n"
            "[fails]\nerror=handler\nsub=deeper\n^C:\\out.ini{r}after=ran\n"
            "[deeper]\nabort=\n"
            "[unnamed]\nabort=\n"
            "[handler]\n^C:\\out.ini{r}handler=%WINDIR%\n");
  Start({"C:\\tallow\\s.ini", "ok"});
  EXPECT_EQ(Result("ok"), "ran");
  EXPECT_EQ(Result("handler"), "");
  Start({"C:\\tallow\\s.ini", "fails"});
  EXPECT_EQ(Result("after"), "");
  // The built-ins are still there while the error section runs.
  EXPECT_EQ(Result("handler"), "c:\\windows");
  EXPECT_EQ(Vars, nullptr);
}

TEST_F(StartupTest, UnreadableModulePathOrMissingScriptRunsNothing) {
  WriteFile("tallow/tallow.ini", "[main]\n^C:\\out.ini{r}ran=yes\n");
  host::SetModulePath("");
  Start({});
  EXPECT_EQ(Result("ran"), "");
  host::SetModulePath("C:\\tallow\\tallow.exe");
  Start({"C:\\nowhere\\x.ini"});
  EXPECT_EQ(Result("ran"), "");
  Start({});
  EXPECT_EQ(Result("ran"), "yes");
}

TEST_F(StartupTest, EveryEntryDrainsTheMessageQueue) {
  WriteFile("tallow/tallow.ini", "[main]\n1digit=1\nunknown=2\n%A=3\n");
  int before = host::PumpCount();
  Start({});
  EXPECT_EQ(host::PumpCount() - before, 3);
}

}  // namespace
