// A run that asked for "rollback" and whose start section fails is taken back before tallow.exe
// ends, its error section's changes included: the sample cancelled on its progress page by the
// close box or after it by an answers file that does not answer the finish page, and a script
// that fails after changing files, registry values and INI entries. Nothing it made remains,
// and what it replaced or overwrote is back as it was.
#include <windows.h>

#include <string>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/installer_run.h"
#include "tests/e2e/machine_state.h"
#include "tests/e2e/sample_medium.h"

namespace e2e {
namespace {

// Waits until a dialog of `program` has a caption that contains `text`; null when it never did.
HWND WaitForCaption(const RunningProgram& program, const std::wstring& text) {
  for (int tries = 0; tries < 1500; ++tries) {
    HWND dialog = FindDialog(program.id());
    if (dialog && WindowText(dialog).find(text) != std::wstring::npos) return dialog;
    if (WaitPumping(program.handle(), 20)) return nullptr;
  }
  return nullptr;
}

enum class Cancel { kCloseBoxAtStep3, kFinishUnanswered };

struct CancelCase {
  const char* name;
  Cancel how;
  DWORD exitCode;
};

class JournalRollbackTest : public InstallerTest, public ::testing::WithParamInterface<CancelCase> {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    install_ = SampleInstall::Default();
    RemoveSampleLeftovers(install_);
  }
  void TearDown() override {
    RemoveSampleLeftovers(install_);
    InstallerTest::TearDown();
  }

  // The person clicks through to the progress page and closes it when it shows step 3.
  void CloseProgressAtStep3(const std::string& exe) {
    RunningProgram installer(exe, {}, scratch_.path());
    ASSERT_TRUE(installer.started());
    for (int page = 0; page < 4; ++page) {
      SCOPED_TRACE(page);
      HWND dialog = WaitForDialog(installer);
      ASSERT_NE(dialog, nullptr);
      if (page == 2) {
        EXPECT_TRUE(SetControlText(dialog, 110, install_.appDir));
      }
      EXPECT_TRUE(ClickButton(dialog, 4));
      EXPECT_TRUE(WaitUntilClosed(dialog));
    }
    HWND progress = WaitForCaption(installer, L"step 3 of 5");
    ASSERT_NE(progress, nullptr) << "the progress page never showed step 3";
    EXPECT_TRUE(CloseThroughSystemMenu(progress));
    RunOutcome outcome = installer.Wait();
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
  }

  SampleInstall install_;
};

// The folder already holds a read-me of an earlier version: the install replaces it, the
// rollback puts it back, byte for byte and with its time.
TEST_P(JournalRollbackTest, CancelledSampleLeavesNothingAndPutsTheReplacedFileBack) {
  std::string exe =
      MakeSampleMedium(scratch_, GetParam().how == Cancel::kCloseBoxAtStep3 ? 1000 : 0);
  ASSERT_FALSE(exe.empty()) << "the sample installer is built as tallow-sample.exe";
  CreateDirectoryA(install_.appDir.c_str(), nullptr);
  const std::string readme = install_.appDir + "\\readme.txt";
  const std::string earlier = "the read-me of an earlier version\r\n";
  WriteFileBytes(readme, earlier);
  MachineState before = TakeMachineState();

  std::string log = scratch_.File("run.log");
  {
    ScopedEnvironmentVariable transcript("TALLOW_LOG", log);
    if (GetParam().how == Cancel::kCloseBoxAtStep3) {
      CloseProgressAtStep3(exe);
    } else {
      ScopedEnvironmentVariable answers(
          "TALLOW_ANSWERS", WriteSampleAnswers(scratch_, install_, FinishAnswer::kUnanswered));
      RunOutcome outcome = RunProgram(exe, {}, scratch_.path());
      ASSERT_TRUE(outcome.finished);
      EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
    }
  }
  std::string transcript = ReadFileBytes(log);
  // The run went as far as replacing the read-me (the files are step 2) before it was stopped.
  EXPECT_NE(transcript.find("install_files"), std::string::npos) << transcript;
  EXPECT_EQ(ReadFileBytes(readme), earlier);
  EXPECT_EQ(DescribeChanges(before, TakeMachineState()), "") << "the transcript:\n" << transcript;
}

INSTANTIATE_TEST_SUITE_P(
    Cancels, JournalRollbackTest,
    ::testing::Values(CancelCase{"CloseBoxOfTheProgressPage", Cancel::kCloseBoxAtStep3, 0},
                      CancelCase{"FinishPageNotAnswered", Cancel::kFinishUnanswered, 1602}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// A script of the test's own that changes one thing of every kind and then fails; its error
// section writes too. Its targets lie outside the temporary directory, so that the machine's
// state shows them.
class JournalFailedRunTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    Clean();
  }
  void TearDown() override {
    Clean();
    InstallerTest::TearDown();
  }
  void Clean() {
    RemoveDirectoryTree(kTarget);
    RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, "Software\\TallowRollbackE2E");
  }
  static constexpr const char* kTarget = "C:\\TallowRollbackE2E";
};

TEST_F(JournalFailedRunTest, FailedStartSectionIsTakenBackWithItsErrorSection) {
  const std::string app = std::string(kTarget) + "\\app";
  const std::string settings = std::string(kTarget) + "\\settings.ini";
  CreateDirectoryA(kTarget, nullptr);
  CreateDirectoryA(app.c_str(), nullptr);
  WriteFileBytes(app + "\\a.txt", "a, as it was\r\n");
  // The profile functions' own layout, so that a faithful write-back gives the same bytes.
  WritePrivateProfileStringA("old", "entry", "as it was", settings.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, settings.c_str());
  RegWriteString(HKEY_LOCAL_MACHINE, "Software\\TallowRollbackE2E", "Existing", "as it was");
  CreateDirectoryA(scratch_.File("payload").c_str(), nullptr);
  WriteFileBytes(scratch_.File("payload\\a.txt"), "a, new\r\n");
  WriteFileBytes(scratch_.File("payload\\b.txt"), "b, new\r\n");
  WriteFileBytes(scratch_.File("answers.ini"), "");
  const std::string settingsBytes = ReadFileBytes(settings);
  MachineState before = TakeMachineState();

  std::string script = WriteScript(
      "[main]\n"
      "error=failed\n"
      "journal=C:\\TallowRollbackE2E\\app\\uninstall.ini\n"
      "rollback=\n"
      ":$DIR\\payload\\*.*=C:\\TallowRollbackE2E\\app\n"
      ":$DIR\\payload\\b.txt=C:\\TallowRollbackE2E\\app\\new\\deeper\n"
      "regaddkey=LOCAL_MACHINE\\Software\\TallowRollbackE2E\\New\\Deeper\n"
      "#LOCAL_MACHINE\\Software\\TallowRollbackE2E\\Existing=changed\n"
      "#LOCAL_MACHINE\\Software\\TallowRollbackE2E\\Added=#5\n"
      "^C:\\TallowRollbackE2E\\settings.ini{old}entry=changed\n"
      "^C:\\TallowRollbackE2E\\settings.ini{new}entry=added\n"
      "^C:\\TallowRollbackE2E\\created.ini{new}entry=added\n"
      "abort=\n"
      "[failed]\n"
      "^C:\\TallowRollbackE2E\\settings.ini{failed}status=1\n"
      "#LOCAL_MACHINE\\Software\\TallowRollbackE2E\\Failed=yes\n");
  std::string log = scratch_.File("run.log");
  RunOutcome outcome;
  {
    ScopedEnvironmentVariable answers("TALLOW_ANSWERS", scratch_.File("answers.ini"));
    ScopedEnvironmentVariable transcript("TALLOW_LOG", log);
    outcome = RunProgram(BuiltProgram("tallow.exe"), {script}, scratch_.path());
  }
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitCode, 1603u);
  std::string transcript = ReadFileBytes(log);
  EXPECT_NE(transcript.find("created.ini"), std::string::npos) << "the run got that far\n"
                                                               << transcript;

  MachineState after = TakeMachineState();
  EXPECT_EQ(ReadFileBytes(app + "\\a.txt"), "a, as it was\r\n");
  EXPECT_EQ(ReadFileBytes(settings), settingsBytes);
  // Written and written back: only its time may differ.
  LeaveOut(&before.files, settings);
  LeaveOut(&after.files, settings);
  EXPECT_EQ(DescribeChanges(before, after), "") << "the transcript:\n" << transcript;
}

}  // namespace
}  // namespace e2e
