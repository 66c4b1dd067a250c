// Script-driven dialogs shown by the installer under Wine, answered by the dialog driver: the
// language chooser of the shipped tallow.exe, and a product page with a text field in an
// installer built with tallow_add_installer().
#include <stdio.h>

#include <string>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

const wchar_t kChooserCaption[] = L"Nyelvv\u00e1laszt\u00e1s";

using DialogTest = InstallerTest;

// "&Polski" ends the chooser with 8 and ok8 runs; the close box ends the next one with 2 and
// leaves a cancel request, which ends the following 20-second wait at once.
TEST_F(DialogTest, ChooserButtonRunsItsFollowUpAndTheCloseBoxCancelsTheNextWait) {
  std::string script = WriteScript(
      "[main]\n"
      "error=stopped\n"
      "dialog=Lang\n"
      "dialog2=Lang\n"
      "^$RESULTS{run}dialogs=1\n"
      "waitfor=20000\n"
      "^$RESULTS{run}after_wait=1\n"
      "[stopped]\n"
      "^$RESULTS{run}stopped=1\n"
      "[Lang]\n"
      "resid=LANGUAGE_\n"
      "ok1=magyar\n"
      "ok2=closed\n"
      "ok8=polish\n"
      "[magyar]\n"
      "^$RESULTS{chooser}ok1=1\n"
      "[polish]\n"
      "%LANG=_P\n"
      "^$RESULTS{chooser}ok8=%LANG%\n"
      "[closed]\n"
      "^$RESULTS{chooser}ok2=1\n");
  RunningProgram installer(BuiltProgram("tallow.exe"), {script}, scratch_.path());
  ASSERT_TRUE(installer.started());

  HWND chooser = WaitForDialog(installer, kChooserCaption);
  ASSERT_NE(chooser, nullptr) << "no language chooser";
  EXPECT_EQ(ControlText(chooser, 8), L"&Polski");
  EXPECT_TRUE(ClickButton(chooser, 8));
  EXPECT_TRUE(WaitUntilClosed(chooser));

  HWND again = WaitForDialog(installer, kChooserCaption);
  ASSERT_NE(again, nullptr) << "no second chooser";
  DWORD closedAt = GetTickCount();
  EXPECT_TRUE(CloseThroughSystemMenu(again));
  ASSERT_TRUE(RanToCompletion(installer.Wait()));
  DWORD taken = GetTickCount() - closedAt;
  printf("close box to the installer's end, through a 20 s waitfor: %lu ms\n",
         static_cast<unsigned long>(taken));
  EXPECT_LT(taken, 15000u);

  EXPECT_EQ(Result("chooser", "ok8"), "_P");
  EXPECT_EQ(Result("chooser", "ok1"), kMissing);
  EXPECT_EQ(Result("chooser", "ok2"), "1");
  EXPECT_EQ(Result("run", "dialogs"), "1");
  EXPECT_EQ(Result("run", "after_wait"), kMissing);
  EXPECT_EQ(Result("run", "stopped"), "1");
}

// The page's text field shows the variable; what the driver types there is read back into it
// when Escape ends the page (result 2) and when its button does (result 4).
TEST_F(DialogTest, TextFieldEditedOnAProductPageIsReadBackIntoItsVariable) {
  std::string script = WriteScript(
      "[main]\n"
      "%TARGET=C:\\App\n"
      "dialog=Page\n"
      "dialog2=Page\n"
      "[Page]\n"
      "resid=PAGE_E\n"
      "text12=TARGET, %TARGET%\n"
      "ok2=escaped\n"
      "ok4=next\n"
      "[escaped]\n"
      "^$RESULTS{page}escaped=%TARGET%\n"
      "[next]\n"
      "^$RESULTS{page}next=%TARGET%\n");
  RunningProgram installer(BuiltProgram("tallow_dialogs.exe"), {script}, scratch_.path());
  ASSERT_TRUE(installer.started());

  HWND page = WaitForDialog(installer, L"Page");
  ASSERT_NE(page, nullptr) << "no page";
  EXPECT_EQ(ControlText(page, 12), L"C:\\App");
  EXPECT_TRUE(SetControlText(page, 12, "D:\\Escaped Dir"));
  EXPECT_TRUE(PressKey(page, VK_ESCAPE));
  EXPECT_TRUE(WaitUntilClosed(page));

  page = WaitForDialog(installer, L"Page");
  ASSERT_NE(page, nullptr) << "no second page";
  EXPECT_EQ(ControlText(page, 12), L"D:\\Escaped Dir");
  EXPECT_TRUE(SetControlText(page, 12, "E:\\Next Dir"));
  EXPECT_TRUE(ClickButton(page, 4));
  ASSERT_TRUE(RanToCompletion(installer.Wait()));

  EXPECT_EQ(Result("page", "escaped"), "D:\\Escaped Dir");
  EXPECT_EQ(Result("page", "next"), "E:\\Next Dir");
}

}  // namespace
}  // namespace e2e
