// The sample installer keeps a journal of its install and registers it as its uninstaller:
// installed unattended and removed by running the UninstallString it registered, it leaves the
// machine as it found it (machine_state.h says what is compared), except a file changed after
// the install, which the uninstall leaves where it is.
#include <windows.h>

#include <string>

#include "tests/e2e/installer_run.h"
#include "tests/e2e/machine_state.h"
#include "tests/e2e/sample_medium.h"

namespace e2e {
namespace {

constexpr const char* kSignature =
    "; tallow uninstall script: it takes back what the install recorded below.";

class JournalSampleTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    install_ = SampleInstall::Default();
    RemoveSampleLeftovers(install_);
    exe_ = MakeSampleMedium(scratch_, 0);
    ASSERT_FALSE(exe_.empty()) << "the sample installer is built as tallow-sample.exe";
  }
  void TearDown() override {
    RemoveSampleLeftovers(install_);
    InstallerTest::TearDown();
  }

  SampleInstall install_;
  std::string exe_;
};

TEST_F(JournalSampleTest, UninstallStringTakesTheInstallBackAndLeavesAChangedFile) {
  MachineState before = TakeMachineState();
  {
    ScopedEnvironmentVariable answers(
        "TALLOW_ANSWERS", WriteSampleAnswers(scratch_, install_, FinishAnswer::kFinish));
    RunOutcome outcome = RunProgram(exe_, {}, scratch_.path());
    ASSERT_TRUE(outcome.finished);
    ASSERT_EQ(outcome.exitCode, 0u);
  }
  // What the install did, as far as the uninstall has to take it back.
  const std::string expectedCommand =
      "\"" + install_.appDir + "\\tallow.exe\" \"" + install_.journal + "\"";
  std::string command = RegisteredUninstallString();
  EXPECT_EQ(command, expectedCommand);
  EXPECT_EQ(ReadFileBytes(install_.appDir + "\\tallow.exe"), ReadFileBytes(exe_));
  std::string journal = ReadFileBytes(install_.journal);
  EXPECT_EQ(journal.substr(0, journal.find("\r\n")), kSignature);
  EXPECT_TRUE(FileExists(install_.appDir + "\\docs\\guide.txt"));
  EXPECT_TRUE(FileExists(install_.startMenuDir + "\\Read me.lnk"));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\TallowSample\\Product\\1.0"));
  EXPECT_EQ(ReadProfile(install_.results, "summary", "status"), "completed");
  std::string changes = DescribeChanges(before, TakeMachineState());
  printf("the install changed:\n%s", changes.c_str());

  // The person edits the read-me: it is theirs now.
  const std::string edited = install_.appDir + "\\readme.txt";
  ASSERT_TRUE(FileExists(edited));
  WriteFileBytes(edited, "notes of my own\r\n");

  std::string log = scratch_.File("uninstall.log");
  RunOutcome uninstall;
  {
    ScopedEnvironmentVariable transcript("TALLOW_LOG", log);
    uninstall = RunCommandLine(command.empty() ? expectedCommand : command, scratch_.path());
  }
  ASSERT_TRUE(uninstall.finished);
  EXPECT_EQ(uninstall.exitCode, 0u);

  MachineState after = TakeMachineState();
  // Exactly the edited file is left, in the folder that holds it.
  EXPECT_EQ(ReadFileBytes(edited), "notes of my own\r\n");
  EXPECT_NE(ReadFileBytes(log).find("left " + edited), std::string::npos) << ReadFileBytes(log);
  EXPECT_TRUE(after.files.count(install_.appDir)) << "the folder of the edited file";
  LeaveOut(&after.files, install_.appDir + "\\readme.txt");
  after.files.erase(install_.appDir);
  EXPECT_EQ(DescribeChanges(before, after), "") << "the uninstall's transcript:\n"
                                                << ReadFileBytes(log) << "\nthe journal:\n"
                                                << journal;
}

}  // namespace
}  // namespace e2e
