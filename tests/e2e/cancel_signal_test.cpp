// The cancel signal in tallow.exe: only a dialog's system-menu close gives a request, at most two
// requests are kept, each wait takes one, and a close during a running wait ends it.
#include <stdio.h>

#include <string>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

const wchar_t kChooserCaption[] = L"Nyelvv\u00e1laszt\u00e1s";

// A dialog section whose "run" section waits: it closes with 1 when the wait ran out and with 2
// when the wait was cancelled, and its follow-up records which under {waits}.
std::string WaitingDialog(const std::string& name, const std::string& waitSection) {
  return "[" + name + "]\nresid=LANGUAGE_\nrun=" + waitSection + "\nok1=" + name +
         "_waited\nok2=" + name + "_cancelled\n[" + name + "_waited]\n^$RESULTS{waits}" + name +
         "=waited\n[" + name + "_cancelled]\n^$RESULTS{waits}" + name + "=cancelled\n";
}

class CancelSignalTest : public InstallerTest {
 protected:
  // Waits until the script has recorded the outcome of dialog `name`.
  bool WaitForOutcome(const RunningProgram& installer, const char* name) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kDialogTimeoutMs;) {
      if (Result("waits", name) != kMissing) return true;
      if (WaitForSingleObject(installer.handle(), 50) == WAIT_OBJECT_0) break;
    }
    return Result("waits", name) != kMissing;
  }
};

TEST_F(CancelSignalTest, OnlySystemClosesCountAtMostTwoAndEachWaitTakesOne) {
  std::string script =
      "[main]\n"
      "dialog1=Lang\n"
      "dialog2=Lang\n"
      "dialog3=Quiet\n"
      "dialog4=Lang\n"
      "dialog5=Lang\n"
      "dialog6=Lang\n"
      "dialog7=First\n"
      "dialog8=Second\n"
      "dialog9=Third\n"
      "dialog10=Long\n"
      "^$RESULTS{run}end=1\n"
      "[Lang]\n"
      "resid=LANGUAGE_\n"
      "[short_wait]\n"
      "title=waiting\n"
      "waitfor=1500\n"
      "[long_wait]\n"
      "title=long wait\n"
      "waitfor=30000\n"
      "^$RESULTS{waits}long_wait_end=1\n";
  // "waitto" takes a request as "waitfor" does: the second cancelled wait waits for a time of
  // day half an hour ahead.
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int later = (now.wHour * 60 + now.wMinute + 30) % (24 * 60);
  script += "[clock_wait]\nwaitto=" + std::to_string(later / 60) + ":" +
            std::to_string(later % 60) + "\n";
  for (const char* name : {"Quiet", "First", "Third"}) script += WaitingDialog(name, "short_wait");
  script += WaitingDialog("Second", "clock_wait");
  script += WaitingDialog("Long", "long_wait");
  RunningProgram installer(BuiltProgram("tallow.exe"), {WriteScript(script)}, scratch_.path());
  ASSERT_TRUE(installer.started());

  // Escape and a button close a dialog without a request: the next wait runs out.
  HWND dialog = WaitForDialog(installer, kChooserCaption);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(PressKey(dialog, VK_ESCAPE));
  ASSERT_TRUE(WaitUntilClosed(dialog));
  dialog = WaitForDialog(installer, kChooserCaption);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(ClickButton(dialog, 8));
  ASSERT_TRUE(WaitUntilClosed(dialog));
  ASSERT_TRUE(WaitForOutcome(installer, "Quiet"));

  // Three system closes keep two requests: two waits end at once, the third runs out.
  for (int close = 0; close < 3; ++close) {
    SCOPED_TRACE(close);
    dialog = WaitForDialog(installer, kChooserCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(CloseThroughSystemMenu(dialog));
    ASSERT_TRUE(WaitUntilClosed(dialog));
  }
  ASSERT_TRUE(WaitForOutcome(installer, "Third"));

  // A close during a running wait ends it and skips the rest of its section.
  dialog = WaitForDialog(installer, L"long wait");
  ASSERT_NE(dialog, nullptr);
  const DWORD closedAt = GetTickCount();
  EXPECT_TRUE(CloseThroughSystemMenu(dialog));
  ASSERT_TRUE(RanToCompletion(installer.Wait()));
  const DWORD taken = GetTickCount() - closedAt;
  printf("close box to the installer's end, through a 30 s waitfor: %lu ms\n",
         static_cast<unsigned long>(taken));
  EXPECT_LT(taken, 15000u);

  EXPECT_EQ(Result("waits", "Quiet"), "waited");
  EXPECT_EQ(Result("waits", "First"), "cancelled");
  EXPECT_EQ(Result("waits", "Second"), "cancelled");
  EXPECT_EQ(Result("waits", "Third"), "waited");
  EXPECT_EQ(Result("waits", "Long"), "cancelled");
  EXPECT_EQ(Result("waits", "long_wait_end"), kMissing);
  EXPECT_EQ(Result("run", "end"), "1");
}

}  // namespace
}  // namespace e2e
