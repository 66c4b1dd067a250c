// Unattended installs under Wine: the exit codes with and without TALLOW_ANSWERS, and answers
// recorded from a run driven through its dialogs (TALLOW_RECORD) replayed without a dialog, on a
// small script of product pages and on the sample installer of examples/, each replay leaving the
// same installed tree as the run it was recorded from.
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/installer_run.h"
#include "tests/e2e/shell_error_box.h"

namespace e2e {
namespace {

constexpr const char* kAnswersVariable = "TALLOW_ANSWERS";
constexpr const char* kRecordVariable = "TALLOW_RECORD";
const wchar_t kChooserCaption[] = L"Nyelvv\u00e1laszt\u00e1s";

// Sets an environment variable that the installers started meanwhile inherit.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableA(name_, nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

// Every file below `directory`, by relative path, with its bytes: what a run installed.
void ReadTree(const std::string& directory, const std::string& prefix,
              std::vector<std::pair<std::string, std::string>>* tree) {
  for (const std::string& name : ListDirectory(directory)) {
    std::string path = directory + "\\" + name;
    if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
      ReadTree(path, prefix + name + "\\", tree);
    else
      tree->emplace_back(prefix + name, ReadFileBytes(path));
  }
}

std::vector<std::pair<std::string, std::string>> Tree(const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> tree;
  ReadTree(directory, "", &tree);
  return tree;
}

// The sample's installed tree. Its journal names the random temporary files of its run, so
// the journal counts by its first line, the signature; every other file byte for byte.
std::vector<std::pair<std::string, std::string>> InstalledTree(const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> tree = Tree(directory);
  for (auto& entry : tree) {
    if (entry.first == "uninstall.ini")
      entry.second = entry.second.substr(0, entry.second.find('\r'));
  }
  return tree;
}

// Removes a directory with everything in it.
void RemoveTree(const std::string& directory) {
  for (const std::string& name : ListDirectory(directory)) {
    std::string path = directory + "\\" + name;
    if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveTree(path);
    } else {
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    }
  }
  RemoveDirectoryA(directory.c_str());
}

// Copies a directory with everything in it.
void CopyTree(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), nullptr);
  for (const std::string& name : ListDirectory(from)) {
    std::string source = from + "\\" + name;
    if (GetFileAttributesA(source.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
      CopyTree(source, to + "\\" + name);
    else
      EXPECT_TRUE(CopyFileA(source.c_str(), (to + "\\" + name).c_str(), FALSE)) << source;
  }
}

using UnattendedTest = InstallerTest;

// With TALLOW_ANSWERS the exit code tells the outcome; without it, it is 0 whatever happened.
TEST_F(UnattendedTest, ExitCodeTellsTheOutcomeOnlyWhenUnattended) {
  std::string script = WriteScript(
      "[succeeds]\n^$RESULTS{run}succeeds=1\n"
      "[fails]\n^$RESULTS{run}fails=1\nabort=\n"
      "[asks]\n^$RESULTS{run}asks=1\ndialog=Lang\n^$RESULTS{run}asked=1\n"
      "[Lang]\nresid=LANGUAGE_\n"
      "[restarts]\nreboot=\n^$RESULTS{run}restarts=1\n");
  WriteFileBytes(scratch_.File("answers.ini"), "");
  struct Case {
    const char* section;
    bool unattended;
    DWORD exitCode;
  } cases[] = {
      {"succeeds", true, 0},
      {"fails", true, 1603},
      // The chooser is not answered: no dialog, the run stops there.
      {"asks", true, 1602},
      // Nothing restarts: the exit code asks the deployment system to.
      {"restarts", true, 3010},
      {"succeeds", false, 0},
      {"fails", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + (c.unattended ? ", unattended" : ""));
    DeleteFileA(results_.c_str());
    RunOutcome outcome;
    if (c.unattended) {
      ScopedVariable answers(kAnswersVariable, scratch_.File("answers.ini"));
      outcome = RunProgram(BuiltProgram("tallow.exe"), {script, c.section}, scratch_.path());
    } else {
      outcome = RunProgram(BuiltProgram("tallow.exe"), {script, c.section}, scratch_.path());
    }
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(Result("run", c.section), "1");
  }
  EXPECT_EQ(Result("run", "asked"), kMissing);
}

// Unattended, the shell reports a file it cannot start in no box of its own: nobody would be
// there to close it, and the deployment would wait for ever. Run by a person, it still does.
TEST_F(UnattendedTest, ShellShowsNoErrorBoxWhenUnattended) {
  const std::string longFile = "C:\\" + std::string(296, 'f') + ".exe";
  std::string script = WriteScript("[main]\nrun=" + scratch_.File("missing.exe") +
                                   "\nstart=" + longFile + "\n^$RESULTS{run}went_on=1\n");
  WriteFileBytes(scratch_.File("answers.ini"), "");
  for (bool unattended : {true, false}) {
    SCOPED_TRACE(unattended ? "unattended" : "run by a person");
    DeleteFileA(results_.c_str());
    ShellErrorBoxCloser closer;
    RunOutcome outcome;
    if (unattended) {
      ScopedVariable answers(kAnswersVariable, scratch_.File("answers.ini"));
      outcome = RunProgram(BuiltProgram("tallow.exe"), {script}, scratch_.path());
    } else {
      outcome = RunProgram(BuiltProgram("tallow.exe"), {script}, scratch_.path());
    }
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(Result("run", "went_on"), "1");
    EXPECT_EQ(closer.Closed() > 0, !unattended);
  }
}

// A small product: the language chooser, then a page whose text field names where a file goes.
constexpr const char* kPagesScript =
    "[main]\n"
    "%TARGET=$DIR\\Default\n"
    "dialog=Lang\n"
    "[Lang]\nresid=LANGUAGE_\nok4=english\nok5=german\n"
    "[english]\n%LANG=_E\ndialog=Page\n"
    "[german]\n%LANG=_D\ndialog=Page\n"
    "[Page]\nresid=PAGE%LANG%\ntext12=TARGET, %TARGET%\nok4=install\n"
    "[install]\n"
    ":$DIR\\payload.txt=%TARGET%\n"
    "^$RESULTS{run}target=%TARGET%\n"
    "^$RESULTS{run}lang=%LANG%\n";

TEST_F(UnattendedTest, RecordedAnswersOfProductPagesReplayWithoutADialog) {
  std::string script = WriteScript(kPagesScript);
  WriteFileBytes(scratch_.File("payload.txt"), "payload");
  std::string record = scratch_.File("recorded.ini");
  std::string target = scratch_.File("Chosen Dir");
  // Another program's file under the name a record once went through: never touched.
  WriteFileBytes(record + ".tmp", "planted");
  {
    ScopedVariable recording(kRecordVariable, record);
    RunningProgram installer(BuiltProgram("tallow_dialogs.exe"), {script}, scratch_.path());
    ASSERT_TRUE(installer.started());
    HWND chooser = WaitForDialog(installer, kChooserCaption);
    ASSERT_NE(chooser, nullptr) << "no language chooser";
    EXPECT_TRUE(ClickButton(chooser, 4));
    EXPECT_TRUE(WaitUntilClosed(chooser));
    HWND page = WaitForDialog(installer, L"Page");
    ASSERT_NE(page, nullptr) << "no page";
    EXPECT_TRUE(SetControlText(page, 12, target));
    EXPECT_TRUE(ClickButton(page, 4));
    ASSERT_TRUE(RanToCompletion(installer.Wait()));
  }
  auto interactive = Tree(target);
  std::string results = ReadFileBytes(results_);
  ASSERT_EQ(interactive.size(), 1u);
  EXPECT_EQ(Result("run", "target"), target);
  EXPECT_EQ(ReadProfile(record, "Lang", "result"), "4");
  EXPECT_EQ(ReadProfile(record, "Page", "result"), "4");
  EXPECT_EQ(ReadProfile(record, "Page", "text12"), target);
  EXPECT_EQ(ReadFileBytes(record + ".tmp"), "planted");
  // Nothing else is left beside the record.
  EXPECT_EQ(scratch_.List(),
            (std::vector<std::string>{"Chosen Dir", "payload.txt", "recorded.ini",
                                      "recorded.ini.tmp", "results.ini", "script.ini"}));

  RemoveTree(target);
  DeleteFileA(results_.c_str());
  {
    ScopedVariable answers(kAnswersVariable, record);
    // The replay shows nothing: it ends by itself, with nobody to click.
    ASSERT_TRUE(
        RanToCompletion(RunProgram(BuiltProgram("tallow_dialogs.exe"), {script}, scratch_.path())));
  }
  EXPECT_EQ(Tree(target), interactive);
  EXPECT_EQ(ReadFileBytes(results_), results);
}

// The sample installer of examples/: Wine's Windows paths of its sources.
std::string ExamplesDir() {
  std::string dir = "Z:" + std::string(TALLOW_TEST_DATA_DIR) + "/../../examples";
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

class SampleTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    // The medium: the installer beside its script and the files it copies.
    exe_ = scratch_.File("setup.exe");
    ASSERT_TRUE(CopyFileA(BuiltProgram("tallow-sample.exe").c_str(), exe_.c_str(), FALSE))
        << "the sample installer is built as tallow-sample.exe";
    ASSERT_TRUE(CopyFileA((ExamplesDir() + "\\tallow.ini").c_str(),
                          scratch_.File("tallow.ini").c_str(), FALSE));
    CopyTree(ExamplesDir() + "\\files", scratch_.File("files"));
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    sampleResults_ = std::string(windows) + "\\tallow-sample.ini";
    appDir_ = scratch_.File("Sample App");
    Forget();
  }
  void TearDown() override {
    Forget();
    InstallerTest::TearDown();
  }

  // What a run of the sample leaves that would make the next one take another branch, and its
  // entry in the list of installed programs.
  void Forget() {
    RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, "Software\\TallowSample");
    RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TallowSample");
    DeleteFileA(sampleResults_.c_str());
    RemoveTree(appDir_);
  }

  std::string exe_;
  std::string sampleResults_;
  std::string appDir_;
};

// The done-when: the person's answers to the sample's pages, recorded, replay
// unattended into the same installed tree and the same results.
TEST_F(SampleTest, RecordedAnswersReplayIntoTheSameInstalledTree) {
  std::string record = scratch_.File("sample-answers.ini");
  {
    ScopedVariable recording(kRecordVariable, record);
    RunningProgram installer(exe_, {scratch_.File("tallow.ini")}, scratch_.path());
    ASSERT_TRUE(installer.started());
    // English; Next on the welcome page; a folder of the test's own; the font and the
    // shortcuts left out, the second program group chosen; the progress page runs by itself;
    // Finish.
    struct Step {
      const char* page;
      int button;
    } steps[] = {{"language", 4}, {"welcome", 4}, {"directory", 4}, {"options", 4}};
    for (const Step& step : steps) {
      SCOPED_TRACE(step.page);
      HWND dialog = WaitForDialog(installer);
      ASSERT_NE(dialog, nullptr);
      if (std::string(step.page) == "directory") {
        EXPECT_TRUE(SetControlText(dialog, 110, appDir_));
      } else if (std::string(step.page) == "options") {
        EXPECT_TRUE(ClickButton(dialog, 202));
        EXPECT_TRUE(ClickButton(dialog, 203));
        EXPECT_NE(SendMessageA(GetDlgItem(dialog, 210), LB_SETCURSEL, 1, 0), LB_ERR);
      }
      EXPECT_TRUE(ClickButton(dialog, step.button));
      EXPECT_TRUE(WaitUntilClosed(dialog));
    }
    HWND progress = WaitForDialog(installer);
    ASSERT_NE(progress, nullptr) << "no progress page";
    EXPECT_TRUE(WaitUntilClosed(progress, 60000));
    HWND finish = WaitForDialog(installer);
    ASSERT_NE(finish, nullptr) << "no finish page";
    EXPECT_TRUE(ClickButton(finish, 1));
    ASSERT_TRUE(RanToCompletion(installer.Wait()));
  }
  auto interactive = InstalledTree(appDir_);
  std::string results = ReadFileBytes(sampleResults_);
  ASSERT_FALSE(interactive.empty()) << "nothing installed in " << appDir_;
  EXPECT_NE(results.find("folder:Tallow\\Sample"), std::string::npos) << results;
  EXPECT_EQ(ReadProfile(record, "directory", "text110"), appDir_);
  EXPECT_EQ(ReadProfile(record, "options", "checkbox202"), "0");
  EXPECT_EQ(ReadProfile(record, "options", "listbox210"), "Tallow\\Sample");
  EXPECT_EQ(ReadProfile(record, "finish", "result"), "1");
  printf("recorded answers of the sample:\n%s\n", ReadFileBytes(record).c_str());

  Forget();
  {
    ScopedVariable answers(kAnswersVariable, record);
    RunOutcome replay = RunProgram(exe_, {scratch_.File("tallow.ini")}, scratch_.path());
    ASSERT_TRUE(RanToCompletion(replay)) << "the replay shows no dialog and succeeds";
  }
  EXPECT_EQ(InstalledTree(appDir_), interactive);
  EXPECT_EQ(ReadFileBytes(sampleResults_), results);
}

}  // namespace
}  // namespace e2e
