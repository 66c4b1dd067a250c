// A product's dialog templates in the installer: added to a copy of tallow.exe by tallow-res,
// or built in by tallow_add_installer() (tallow_product.exe), and shown by a script's dialog.
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

// The product template PRODUCT_E (tests/templates/product.rc) compiled by windres at build time.
constexpr const char* kProductRes = "product_templates.res";

// The dialog's "run" section marks the results file and ends the dialog with 1, whose follow-up
// section marks it too; a dialog that cannot be shown fails the section, and the error section
// runs instead.
constexpr const char* kShowScript = R"([main]
error=failed
dialog=page
^$RESULTS{r}after=yes
[page]
resid=PRODUCT_E
run=work
ok1=done
ok2=closed
[work]
^$RESULTS{r}mark=ran
[done]
^$RESULTS{r}ok1=yes
[closed]
^$RESULTS{r}ok2=yes
[failed]
^$RESULTS{r}error=yes
)";

class TemplatesTest : public InstallerTest {
 protected:
  RunOutcome RunTool(const std::vector<std::string>& args) {
    return RunProgram(BuiltProgram("tallow-res.exe"), args, scratch_.path());
  }
  // Runs `installer` on kShowScript; the results as "mark ok1 ok2 after error".
  std::string ShowProductPage(const std::string& installer) {
    std::vector<std::string> args = {WriteScript(kShowScript)};
    EXPECT_TRUE(RanToCompletion(RunProgram(installer, args, scratch_.path())));
    std::string outcome;
    for (const char* key : {"mark", "ok1", "ok2", "after", "error"}) {
      if (!outcome.empty()) outcome += ' ';
      outcome += Result("r", key) == kMissing ? "-" : key;
    }
    DeleteFileA(results_.c_str());
    return outcome;
  }
};

constexpr const char* kShown = "mark ok1 - after -";
constexpr const char* kNotShown = "- - - - error";

TEST_F(TemplatesTest, ToolAddsTemplatesToACopyThatShowsThem) {
  std::string output = scratch_.File("product.exe");
  RunOutcome tool = RunTool({BuiltProgram("tallow.exe"), BuiltProgram(kProductRes), output});
  ASSERT_TRUE(tool.finished);
  ASSERT_EQ(tool.exitCode, 0u);
  EXPECT_EQ(ShowProductPage(output), kShown);
  // The plain installer has no such template: the dialog command fails.
  EXPECT_EQ(ShowProductPage(BuiltProgram("tallow.exe")), kNotShown);
  // The copy keeps the installer's own template.
  WriteScript(
      "[main]\ndialog=chooser\n[chooser]\nresid=LANGUAGE_\nrun=work\nok1=done\n"
      "[work]\n^$RESULTS{r}mark=ran\n[done]\n^$RESULTS{r}ok1=yes\n",
      "chooser.ini");
  ASSERT_TRUE(RanToCompletion(RunProgram(output, {scratch_.File("chooser.ini")}, scratch_.path())));
  EXPECT_EQ(Result("r", "mark"), "ran");
  EXPECT_EQ(Result("r", "ok1"), "yes");
}

TEST_F(TemplatesTest, InstallerBuiltWithTheCMakeFunctionShowsTheProductTemplates) {
  EXPECT_EQ(ShowProductPage(BuiltProgram("tallow_product.exe")), kShown);
}

// ctest's fixture runs scripts/add-templates on the .rc before these tests and names its output
// (a Linux path, on Z:) in TALLOW_ADDED_TEMPLATES.
TEST_F(TemplatesTest, InstallerMadeByTheLinuxScriptShowsTheProductTemplates) {
  const char* linuxPath = getenv("TALLOW_ADDED_TEMPLATES");
  ASSERT_NE(linuxPath, nullptr) << "TALLOW_ADDED_TEMPLATES names scripts/add-templates' output";
  std::string installer = ReplaceAll("Z:" + std::string(linuxPath), "/", "\\");
  ASSERT_TRUE(FileExists(installer)) << installer;
  EXPECT_EQ(ShowProductPage(installer), kShown);
}

// Every refusal leaves OUTPUT as it was (here an older file) and no temporary file behind.
TEST_F(TemplatesTest, ToolRefusalsLeaveOutputUntouched) {
  const std::string installer = BuiltProgram("tallow.exe");
  const std::string output = scratch_.File("out.exe");
  const std::string notRes = scratch_.File("not.res");
  WriteFileBytes(notRes, "[main]\r\n");
  std::string good = ReadFileBytes(BuiltProgram(kProductRes));
  ASSERT_GT(good.size(), 64u);
  const std::string truncated = scratch_.File("truncated.res");
  WriteFileBytes(truncated, good.substr(0, good.size() - 8));
  const std::string rcWithoutWindres = scratch_.File("templates.rc");
  WriteFileBytes(rcWithoutWindres, "X DIALOG 0, 0, 10, 10\r\nBEGIN\r\nEND\r\n");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    DWORD exitCode;
  };
  const Case cases[] = {
      {"not a .res file", {installer, notRes, output}, 1},
      {"truncated .res file", {installer, truncated, output}, 1},
      {"missing .res file", {installer, scratch_.File("none.res"), output}, 1},
      {"missing installer", {scratch_.File("none.exe"), BuiltProgram(kProductRes), output}, 1},
      {"not an installer", {notRes, BuiltProgram(kProductRes), output}, 1},
      // Under Wine no windres.exe is on PATH; on Windows with mingw-w64 this one would compile.
      {".rc without windres", {installer, rcWithoutWindres, output}, 1},
      {"too few arguments", {installer, BuiltProgram(kProductRes)}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(output, "older");
    std::vector<std::string> before = scratch_.List();
    RunOutcome tool = RunTool(c.args);
    ASSERT_TRUE(tool.finished);
    EXPECT_EQ(tool.exitCode, c.exitCode);
    EXPECT_EQ(ReadFileBytes(output), "older");
    EXPECT_EQ(scratch_.List(), before);
  }
}

TEST_F(TemplatesTest, ToolRefusesToOverwriteTheInstaller) {
  const std::string installer = scratch_.File("tallow.exe");
  ASSERT_TRUE(CopyFileA(BuiltProgram("tallow.exe").c_str(), installer.c_str(), FALSE));
  const std::string original = ReadFileBytes(installer);
  // The same file under another spelling: different letter case, a "." step.
  for (const std::string& output : {installer, scratch_.path() + "\\.\\TALLOW.EXE"}) {
    SCOPED_TRACE(output);
    RunOutcome tool = RunTool({installer, BuiltProgram(kProductRes), output});
    ASSERT_TRUE(tool.finished);
    EXPECT_EQ(tool.exitCode, 1u);
    EXPECT_EQ(ReadFileBytes(installer), original);
  }
  EXPECT_EQ(scratch_.List(), std::vector<std::string>{"tallow.exe"});
}

TEST_F(TemplatesTest, ToolRefusesToOverwriteItsTemplates) {
  const std::string res = scratch_.File("templates.res");
  const std::string rc = scratch_.File("templates.rc");
  WriteFileBytes(res, ReadFileBytes(BuiltProgram(kProductRes)));
  WriteFileBytes(rc, "X DIALOG 0, 0, 10, 10\r\nBEGIN\r\nEND\r\n");
  for (const std::string& input : {res, rc}) {
    SCOPED_TRACE(input);
    const std::string original = ReadFileBytes(input);
    RunOutcome tool = RunTool({BuiltProgram("tallow.exe"), input, ToLowerAscii(input)});
    ASSERT_TRUE(tool.finished);
    EXPECT_EQ(tool.exitCode, 1u);
    EXPECT_TRUE(ReadFileBytes(input) == original) << "the templates were overwritten";
  }
  EXPECT_EQ(scratch_.List(), (std::vector<std::string>{"templates.rc", "templates.res"}));
}

// PATH for the programs this test starts, for as long as this lives.
class PathFor {
 public:
  explicit PathFor(const std::string& path) {
    char old[32768];
    DWORD length = GetEnvironmentVariableA("PATH", old, sizeof old);
    had_ = length > 0 && length < sizeof old;
    if (had_) old_.assign(old, length);
    SetEnvironmentVariableA("PATH", path.c_str());
  }
  ~PathFor() { SetEnvironmentVariableA("PATH", had_ ? old_.c_str() : nullptr); }
  PathFor(const PathFor&) = delete;
  PathFor& operator=(const PathFor&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

// tallow-res compiles an .rc with a windres from a directory named in PATH, never one lying in
// the current directory or named by a relative PATH entry. Its arguments reach it whole, even a
// directory with a trailing backslash, and it runs in its own directory, so that the
// preprocessor it starts by name is not looked for in the current one. The stand-in windres
// (record_args.exe) records them in the file of its first argument, "-J", in its directory.
TEST_F(TemplatesTest, ToolRunsWindresFromPathWithItsArgumentsWhole) {
  const std::string standIn = BuiltProgram("record_args.exe");
  const std::string bin = scratch_.File("bin");
  ASSERT_TRUE(CreateDirectoryA(bin.c_str(), nullptr));
  for (const std::string& dir : {scratch_.path(), bin}) {
    ASSERT_TRUE(CopyFileA(standIn.c_str(), (dir + "\\windres.exe").c_str(), FALSE));
  }
  const std::string record = bin + "\\-J";
  const std::string rc = scratch_.File("templates.rc");
  WriteFileBytes(rc, "X DIALOG 0, 0, 10, 10\r\nBEGIN\r\nEND\r\n");
  const std::string output = scratch_.File("out.exe");
  {
    // Only the current directory and a relative entry hold a windres.
    PathFor path("bin;.;C:\\windows\\system32");
    RunOutcome tool = RunTool({BuiltProgram("tallow.exe"), rc, output});
    ASSERT_TRUE(tool.finished);
    EXPECT_EQ(tool.exitCode, 1u);
    EXPECT_FALSE(FileExists(record) || FileExists(scratch_.File("-J")))
        << "a windres outside PATH's directories ran";
  }
  // In the root directory of a drive, the .rc's directory ends in a backslash.
  const std::string rootRc = "C:\\tallow_res_root_test.rc";
  WriteFileBytes(rootRc, "X DIALOG 0, 0, 10, 10\r\nBEGIN\r\nEND\r\n");
  struct Case {
    std::string input, directory;
  };
  for (const Case& c : {Case{rc, scratch_.path()}, Case{rootRc, "C:\\"}}) {
    SCOPED_TRACE(c.input);
    DeleteFileA(record.c_str());
    PathFor path(bin + ";C:\\windows\\system32");
    RunOutcome tool = RunTool({BuiltProgram("tallow.exe"), c.input, output});
    ASSERT_TRUE(tool.finished);
    // The stand-in makes no .res, so the tool fails after it ran.
    EXPECT_EQ(tool.exitCode, 1u);
    std::map<std::string, std::string> args = ReadRecord(record);
    EXPECT_EQ(ToLowerAscii(args["cwd"]), ToLowerAscii(bin));
    EXPECT_EQ(args["argc"], "9");
    EXPECT_EQ(args["arg4"], "-I");
    EXPECT_EQ(args["arg5"], c.directory);
    EXPECT_EQ(args["arg6"], "-i");
    EXPECT_EQ(args["arg7"], c.input);
    EXPECT_EQ(args["arg8"], "-o");
  }
  DeleteFileA(rootRc.c_str());
  EXPECT_FALSE(FileExists(output));
}

}  // namespace
}  // namespace e2e
