// The installer's manifest, which this test program carries too (test_resources.rc includes
// resources/tallow.rc): the process is DPI-aware, and a dialog built from a template of the
// resources gets the buttons of the common controls 6, which draw with visual styles.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it relies on.
#include <commctrl.h>

#include "platform/win32/common_controls.h"
#include "platform/win32/dialog.h"

namespace {

TEST(Manifest, ProcessIsDpiAware) {
  // Vista and later; looked up, as the build targets older headers.
  using IsAwareFunction = BOOL(WINAPI*)();
  auto isAware = reinterpret_cast<IsAwareFunction>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "IsProcessDPIAware")));
  ASSERT_NE(isAware, nullptr);
  EXPECT_TRUE(isAware());
}

// Opens the language chooser, looks at its button 4 and closes it again.
class TProbeDialog : public TDialog {
 public:
  TProbeDialog() : TDialog(nullptr, "LANGUAGE_", &module_) {}
  bool idealSizeAnswered = false;
  SIZE idealSize = {};

 protected:
  bool SetupDialog() override {
    TDialog::SetupDialog();
    // A button message that only the common controls 6 know.
    idealSizeAnswered = SendMessageA(GetDlgItem(GetHandle(), 4), BCM_GETIDEALSIZE, 0,
                                     reinterpret_cast<LPARAM>(&idealSize)) != 0;
    EndModal(IDOK);
    return true;
  }

 private:
  static TModule module_;
};
TModule TProbeDialog::module_("manifest test", GetModuleHandleA(nullptr));

TEST(Manifest, DialogButtonsComeFromTheCommonControls6) {
  TProbeDialog dialog;
  ASSERT_EQ(dialog.Execute(), IDOK);
  EXPECT_TRUE(dialog.idealSizeAnswered);
  EXPECT_GT(dialog.idealSize.cx, 0);
  // Loaded by the window manager for the redirected button class: nothing imports it.
  EXPECT_NE(GetModuleHandleA("comctl32.dll"), nullptr);
}

// The common controls are loaded by name only where the window manager does not load them and
// the manifest's redirection decides where they come from: XP and Server 2003. Older systems
// ignore manifests, so a load by name would search the program's directory: there they are
// loaded from the system directory, so that a page's progress bar can be made. From Vista on
// the window manager loads them for the manifest.
TEST(Manifest, CommonControlsAreLoadedByNameOnXpAndFromTheSystemDirectoryBefore) {
  struct Case {
    const char* system;
    BYTE major, minor;
    bool byName, fromSystemDirectory;
  };
  const Case cases[] = {
      {"95 / NT 4", 4, 0, false, true}, {"98", 4, 10, false, true}, {"Me", 4, 90, false, true},
      {"2000", 5, 0, false, true},      {"XP", 5, 1, true, false},  {"2003", 5, 2, true, false},
      {"Vista", 6, 0, false, false},    {"7", 6, 1, false, false},  {"10", 10, 0, false, false},
  };
  for (const Case& c : cases) {
    // GetVersion: major in the low byte, minor in the next, a build number above them.
    DWORD version = 0x0A280000u | static_cast<DWORD>(c.minor) << 8 | c.major;
    EXPECT_EQ(dll::NeedsCommonControlsLoaded(version), c.byName) << c.system;
    EXPECT_EQ(dll::NeedsCommonControlsFromSystemDirectory(version), c.fromSystemDirectory)
        << c.system;
  }
}

}  // namespace
