// "$" and "fontdel" run by tallow.exe on a real TrueType font: the value in the NT font list,
// the font usable by a program started afterwards, the WM_FONTCHANGE broadcast reaching other
// programs' windows, and a removal that leaves the value in place.
#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

// Debian's fonts-dejavu-core, seen through Wine's drive Z:.
constexpr const char* kDejaVuSans = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";
// Wine already knows DejaVu Sans from the host's fonts, so the tests install a copy renamed to
// a family of the same length that nothing else provides.
constexpr const char* kDejaVuFamily = "DejaVu Sans";
constexpr const char* kTestFamily = "Tallow Sans";
constexpr const char* kValueName = "Tallow Sans (TrueType)";
constexpr const char* kNtFontList = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<unsigned char>(bytes[at + 3]);
}

void ReplaceIn(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + 1))
    text->replace(at, from.size(), to);
}

std::string Utf16BigEndian(const char* ascii) {
  std::string wide;
  for (const char* p = ascii; *p; ++p) wide += std::string(1, '\0') + *p;
  return wide;
}

// Writes DejaVu Sans to `path` with its family renamed in the naming table (in its 8-bit and
// UTF-16 records alike; same length, so no offset moves). False when the font is missing or has
// no naming table.
bool MakeRenamedFont(const std::string& path) {
  std::string font = ReadFileBytes(kDejaVuSans);
  if (font.size() < 12) return false;
  unsigned tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
  for (unsigned i = 0; i < tables && 12 + 16 * (i + 1) <= font.size(); ++i) {
    size_t record = 12 + 16 * i;
    if (font.compare(record, 4, "name") != 0) continue;
    size_t offset = BigEndian32(font, record + 8);
    size_t length = BigEndian32(font, record + 12);
    if (offset > font.size() || length > font.size() - offset) return false;
    std::string names = font.substr(offset, length);
    ReplaceIn(&names, kDejaVuFamily, kTestFamily);
    ReplaceIn(&names, Utf16BigEndian(kDejaVuFamily), Utf16BigEndian(kTestFamily));
    font.replace(offset, length, names);
    WriteFileBytes(path, font);
    return true;
  }
  return false;
}

// Counts the WM_FONTCHANGE messages that reach a hidden top-level window of this process, which
// a thread of its own keeps answering while the installer runs.
class FontChangeWatcher {
 public:
  FontChangeWatcher() {
    count_ = 0;
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, &threadId_);
    WaitForSingleObject(ready_, kStartLimitMs);
  }
  ~FontChangeWatcher() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, kStartLimitMs);
    CloseHandle(thread_);
    CloseHandle(ready_);
  }
  FontChangeWatcher(const FontChangeWatcher&) = delete;
  FontChangeWatcher& operator=(const FontChangeWatcher&) = delete;

  bool watching() const { return window_ != nullptr; }
  LONG count() const { return InterlockedCompareExchange(&count_, 0, 0); }

 private:
  static constexpr DWORD kStartLimitMs = 10000;
  static constexpr const char* kClassName = "TallowFontChangeWatcher";

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_FONTCHANGE) InterlockedIncrement(&count_);
    return DefWindowProcA(window, message, wParam, lParam);
  }

  static DWORD WINAPI Run(void* self) {
    FontChangeWatcher* watcher = static_cast<FontChangeWatcher*>(self);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    watcher->window_ = CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       windowClass.hInstance, nullptr);
    SetEvent(watcher->ready_);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    if (watcher->window_) DestroyWindow(watcher->window_);
    return 0;
  }

  static LONG count_;
  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  HWND window_ = nullptr;
};

LONG FontChangeWatcher::count_ = 0;

class FontTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    DeleteFontValue();
  }
  void TearDown() override {
    DeleteFontValue();
    InstallerTest::TearDown();
  }

  void DeleteFontValue() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kNtFontList, 0, KEY_SET_VALUE | InstallerView(), &key) ==
        ERROR_SUCCESS) {
      RegDeleteValueA(key, kValueName);
      RegCloseKey(key);
    }
  }

  bool FontValue(std::string* data) {
    DWORD type = 0;
    return RegReadValue(HKEY_LOCAL_MACHINE, kNtFontList, kValueName, &type, data) && type == REG_SZ;
  }

  // The face a program started now gets when it asks for `face`.
  std::string FaceInNewProcess(const char* face) {
    std::string result = scratch_.File("face.txt");
    DeleteFileA(result.c_str());
    RunOutcome outcome = RunProgram(BuiltProgram("font_face.exe"), {face, result});
    if (!outcome.finished || outcome.exitCode != 0) return "<font_face.exe failed>";
    return ReadFileBytes(result);
  }
};

TEST_F(FontTest, InstalledFontIsRecordedAndUsableAndStaysRecordedAfterItsRemoval) {
  const std::string font = scratch_.File("fonts\\tallow.ttf");
  CreateDirectoryA(scratch_.File("fonts").c_str(), nullptr);
  ASSERT_TRUE(MakeRenamedFont(font)) << "fonts-dejavu-core provides " << kDejaVuSans;
  ASSERT_NE(FaceInNewProcess(kTestFamily), kTestFamily) << "not usable before the install";

  FontChangeWatcher watcher;
  ASSERT_TRUE(watcher.watching());
  EXPECT_EQ(RunGuarded("%FONTS=$DIR\\fonts\n$Tallow Sans (TrueType)=%FONTS%\\tallow.ttf\n"),
            "went on");
  EXPECT_EQ(watcher.count(), 1);
  std::string data;
  ASSERT_TRUE(FontValue(&data));
  EXPECT_EQ(data, font) << "the file exactly as expanded";
  // A process that starts now loads the fonts the font list names.
  EXPECT_EQ(FaceInNewProcess(kTestFamily), kTestFamily);

  EXPECT_EQ(RunGuarded("fontdel=Tallow Sans (TrueType)\n"), "went on");
  EXPECT_EQ(watcher.count(), 2);
  ASSERT_TRUE(FontValue(&data)) << "the value stays";
  EXPECT_EQ(data, font);
  EXPECT_TRUE(FileExists(font));
}

TEST_F(FontTest, NoFontAndAnUnknownNameChangeNothingAndGoOn) {
  WriteFileBytes(scratch_.File("readme.ttf"), "not a font, whatever its name says");
  FontChangeWatcher watcher;
  ASSERT_TRUE(watcher.watching());
  EXPECT_EQ(RunGuarded("$Tallow Sans (TrueType)=$DIR\\readme.ttf\n"
                       "fontdel=Tallow No Such Font (TrueType)\n"),
            "went on");
  EXPECT_EQ(watcher.count(), 0) << "nothing is announced";
  std::string data;
  EXPECT_FALSE(FontValue(&data)) << "nothing is recorded";
  EXPECT_EQ(RunGuarded("$Tallow Sans (TrueType)=%NOPE%\\tallow.ttf\n"), "stopped");
}

}  // namespace
}  // namespace e2e
