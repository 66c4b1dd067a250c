// The progress bar and file-name line of a page that runs a copy, read from outside as a person
// sees them: the bar's range and position (PBM_GETRANGE, PBM_GETPOS) and the name control's text.
#include <windows.h>
// After windows.h: the progress bar's messages.
#include <commctrl.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

constexpr int kBar = 4001;
constexpr int kFileName = 4002;

// Sizes that cross the copy's 256 KiB blocks, end inside one, and an empty file; the large ones
// take eight blocks or more each, and the page answers a poll between blocks, so a poll sees
// each of their names.
struct SourceFile {
  const char* name;
  size_t size;
} const kSources[] = {
    {"alpha.bin", 3 * 1024 * 1024},
    {"bravo.bin", 2 * 1024 * 1024 + 7},
    {"charlie.bin", 0},
    {"delta.bin", 4 * 1024 * 1024},
    {"echo.txt", 5000},
    {"foxtrot.bin", 2560 * 1024},
};
constexpr size_t kSeenSize = 2 * 1024 * 1024;

class CopyProgressTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    source_ = scratch_.File("src");
    ASSERT_TRUE(CreateDirectoryA(source_.c_str(), nullptr));
    for (const SourceFile& file : kSources) {
      std::string bytes(file.size, '\0');
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + file.size);
      WriteFileBytes(source_ + "\\" + file.name, bytes);
      total_ += file.size;
    }
  }
  void TearDown() override {
    SetEnvironmentVariableA("TALLOW_LOG", nullptr);
    SetEnvironmentVariableA("TALLOW_ANSWERS", nullptr);
    InstallerTest::TearDown();
  }

  // A page `resid` whose button 101 (or, with `runAtOnce`, its "run" entry) copies the sources.
  std::string CopyScript(const char* resid, const std::string& destination, bool runAtOnce) {
    return WriteScript(std::string("[main]\n"
                                   "dialog=Copier\n"
                                   "[Copier]\n"
                                   "resid=") +
                       resid + "\n" + (runAtOnce ? "run=copy\n" : "button101=copy\n") +
                       "[copy]\n"
                       ":" +
                       source_ + "\\*.*=" + destination +
                       "\n"
                       "^$RESULTS{copy}done=1\n");
  }

  void ExpectCopiedTo(const std::string& destination) {
    for (const SourceFile& file : kSources)
      EXPECT_EQ(ReadFileBytes(destination + "\\" + file.name),
                ReadFileBytes(source_ + "\\" + file.name))
          << file.name;
  }

  std::string source_;
  uint64_t total_ = 0;
};

struct Sample {
  LRESULT position;
  LRESULT top;
  std::wstring name;
};

TEST_F(CopyProgressTest, BarMovesForwardToItsTopAndTheLineNamesEachFileWhileItIsCopied) {
  const std::string destination = scratch_.File("dst");
  std::string script = CopyScript("PROGRESS_E", destination, false);
  RunningProgram installer(BuiltProgram("tallow_dialogs.exe"), {script}, scratch_.path());
  ASSERT_TRUE(installer.started());
  HWND page = WaitForDialog(installer, L"Copying");
  ASSERT_NE(page, nullptr) << "no progress page";
  HWND bar = GetDlgItem(page, kBar);
  ASSERT_NE(bar, nullptr);

  // The bar counts kibibytes, and one more so that it ends full past a copy's last bytes.
  const LRESULT expectedTop = static_cast<LRESULT>(total_ >> 10) + 1;
  ASSERT_TRUE(ClickButton(page, 101));
  std::vector<Sample> samples;
  DWORD start = GetTickCount();
  for (;;) {
    DWORD_PTR position = 0, top = 0;
    // A poll waits for the page to answer, which it does between the copy's blocks.
    if (!SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 5000, &position) ||
        !SendMessageTimeoutW(bar, PBM_GETRANGE, FALSE, 0, SMTO_NORMAL, 5000, &top))
      break;
    std::wstring name = ControlText(page, kFileName);
    samples.push_back({static_cast<LRESULT>(position), static_cast<LRESULT>(top), name});
    if (static_cast<LRESULT>(top) == expectedTop && static_cast<LRESULT>(position) == expectedTop &&
        name.empty())
      break;
    if (GetTickCount() - start > kDialogTimeoutMs) break;
  }
  ASSERT_FALSE(samples.empty());
  const Sample& last = samples.back();
  EXPECT_EQ(last.top, expectedTop);
  EXPECT_EQ(last.position, expectedTop) << "the bar did not end full";
  EXPECT_TRUE(last.name.empty()) << "the name line is cleared when the copy ends";

  std::set<std::wstring> names;
  LRESULT previous = 0;
  for (const Sample& sample : samples) {
    if (sample.top != expectedTop) continue;  // before the copy set the range
    EXPECT_GE(sample.position, previous) << "the bar went back";
    EXPECT_LE(sample.position, expectedTop);
    previous = sample.position;
    if (!sample.name.empty()) names.insert(sample.name);
  }
  for (const SourceFile& file : kSources) {
    std::wstring wide(file.name, file.name + strlen(file.name));
    if (file.size >= kSeenSize) {
      EXPECT_EQ(names.count(wide), 1u) << file.name << " never shown";
    }
  }
  for (const std::wstring& name : names) {
    bool known = false;
    for (const SourceFile& file : kSources)
      known = known || name == std::wstring(file.name, file.name + strlen(file.name));
    EXPECT_TRUE(known) << "the name line showed something else";
  }
  printf("%zu polls while %llu bytes were copied\n", samples.size(),
         static_cast<unsigned long long>(total_));

  ASSERT_TRUE(ClickButton(page, 4));
  ASSERT_TRUE(RanToCompletion(installer.Wait()));
  EXPECT_EQ(Result("copy", "done"), "1");
  ExpectCopiedTo(destination);
}

// Shown with the bar, shown without it, and answered from a file: the same copy writes the same
// files and the same transcript, line for line.
TEST_F(CopyProgressTest, CopyGoesAlikeWithTheBarWithoutItAndUnattended) {
  ScratchDir logs("plog");
  const std::string answers = logs.File("answers.ini");
  WriteFileBytes(answers, "[none]\r\n");
  struct Case {
    const char* resid;
    bool unattended;
  } const cases[] = {{"PROGRESS_E", false}, {"PLAIN_E", false}, {"PROGRESS_E", true}};
  std::vector<std::string> transcripts;
  int index = 0;
  for (const Case& c : cases) {
    const std::string destination = scratch_.File("dst" + std::to_string(index));
    const std::string log = logs.File("run" + std::to_string(index++) + ".log");
    std::string script = CopyScript(c.resid, destination, true);
    ASSERT_TRUE(SetEnvironmentVariableA("TALLOW_LOG", log.c_str()));
    ASSERT_TRUE(
        SetEnvironmentVariableA("TALLOW_ANSWERS", c.unattended ? answers.c_str() : nullptr));
    RunOutcome outcome = RunProgram(BuiltProgram("tallow_dialogs.exe"), {script}, scratch_.path());
    SetEnvironmentVariableA("TALLOW_LOG", nullptr);
    SetEnvironmentVariableA("TALLOW_ANSWERS", nullptr);
    ASSERT_TRUE(RanToCompletion(outcome)) << c.resid;
    ExpectCopiedTo(destination);
    // The runs differ only in the page's name and where they copy to.
    std::string transcript = ReplaceAll(ReadFileBytes(log), c.resid, "PAGE");
    transcripts.push_back(ReplaceAll(transcript, destination, "DST"));
  }
  EXPECT_EQ(transcripts[1], transcripts[0]);
  EXPECT_EQ(transcripts[2], transcripts[0]);
  EXPECT_NE(transcripts[0].find("copy"), std::string::npos) << transcripts[0];
}

}  // namespace
}  // namespace e2e
