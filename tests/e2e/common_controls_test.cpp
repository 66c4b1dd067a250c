// Windows XP: tallow.exe loads the common controls 6 itself before its dialogs
// (platform/win32/common_controls.h), by name through its manifest's side-by-side redirection;
// a comctl32.dll lying beside it is not what loads, and the dialogs show. (Wine offers the
// narrowed DLL search of later Windows whatever version it plays, so here that keeps the
// planted copy out too; on XP itself the side-by-side redirection alone does.)
#include <windows.h>

#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

constexpr const char* kCopy = "tallow_on_xp.exe";

// Wine plays Windows XP for the copy and prefers a native comctl32.dll, as a planted one would
// be taken from the program's directory if the load ever searched it.
class PlayXp {
 public:
  PlayXp() : key_(std::string("Software\\Wine\\AppDefaults\\") + kCopy) {
    RegWriteString(HKEY_CURRENT_USER, key_, "Version", "winxp");
    RegWriteString(HKEY_CURRENT_USER, key_ + "\\DllOverrides", "comctl32", "native,builtin");
  }
  ~PlayXp() { RegDeleteTreeIfPresent(HKEY_CURRENT_USER, key_); }
  PlayXp(const PlayXp&) = delete;
  PlayXp& operator=(const PlayXp&) = delete;

 private:
  std::string key_;
};

using CommonControlsTest = InstallerTest;

TEST_F(CommonControlsTest, OnXpTheInstallerShowsDialogsWithoutAPlantedComctl32) {
  std::string copy = scratch_.File(kCopy);
  ASSERT_TRUE(CopyFileA(BuiltProgram("tallow.exe").c_str(), copy.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(BuiltProgram("dll_marker.dll").c_str(),
                        scratch_.File("comctl32.dll").c_str(), FALSE));
  PlayXp xp;
  std::string script = WriteScript(
      "[main]\n^$RESULTS{r}winver=%WINVER%\ndialog=chooser\n[chooser]\nresid=LANGUAGE_\n"
      "run=work\nok1=done\n[work]\n^$RESULTS{r}mark=ran\n[done]\n^$RESULTS{r}ok1=yes\n");
  ASSERT_TRUE(RanToCompletion(RunProgram(copy, {script}, scratch_.path())));
  // XP is 5.1; Wine plays XP x64 (5.2) for a 64-bit program.
  std::string winver = Result("r", "winver");
  EXPECT_TRUE(winver == "5.1" || winver == "5.2") << winver;
  EXPECT_EQ(Result("r", "mark"), "ran");
  EXPECT_EQ(Result("r", "ok1"), "yes");
  EXPECT_FALSE(FileExists(scratch_.File("comctl32.dll.loaded")));
}

}  // namespace
}  // namespace e2e
