// "$" and "fontdel" on the host platform: which files load as fonts, what is recorded in the
// font list and under which name, what is announced, and what removing a font leaves.
#include "actions/fonts.h"

#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

using host::FontCall;

constexpr const char* kNtFontList =
    "LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr const char* kWindowsFontList =
    "LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";

// The start of a TrueType file: sfnt version 1.0, `tables` tables, their directory (zeros).
std::string TrueTypeBytes(unsigned tables) {
  std::string bytes("\x00\x01\x00\x00", 4);
  bytes += static_cast<char>(tables >> 8);
  bytes += static_cast<char>(tables & 0xFF);
  bytes += std::string(6 + 16 * tables, '\0');
  return bytes;
}

// A TrueType collection header counting `fonts` fonts, with room for their offsets.
std::string CollectionBytes(unsigned fonts) {
  std::string bytes("ttcf\x00\x01\x00\x00", 8);
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(fonts >> shift & 0xFF);
  bytes += std::string(4 * fonts, '\0');
  return bytes;
}

class FontTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    MakeKey(kNtFontList);
  }

  void MakeKey(const char* path) {
    reg::Key key;
    ASSERT_EQ(CreateRegKey(path, &key), 0);
    reg::CloseKey(key);
  }

  // The value's text in the font list, or "<none>".
  std::string FontValue(const char* list, const std::string& name) {
    char text[1024];
    std::string path = std::string(list) + "\\" + name;
    return QueryRegValue(path.c_str(), text, sizeof text) == 0 ? text : "<none>";
  }

  // The recorded calls as "add C:\x.ttf = 1", "remove ... = 0", "broadcast".
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const FontCall& call : host::RecordedFontCalls()) {
      if (call.kind == FontCall::kBroadcast) {
        calls.push_back("broadcast");
      } else {
        calls.push_back(std::string(call.kind == FontCall::kAdd ? "add " : "remove ") + call.file +
                        " = " + std::to_string(call.result));
      }
    }
    return calls;
  }

  // Runs a script's [main] and returns its status.
  int RunEntries(const std::string& entries) {
    WriteScript("[main]\n" + entries + "\n");
    return Run("main");
  }
};

TEST_F(FontTest, InstallLoadsTheFileRecordsItUnderTheNameAsWrittenAndAnnounces) {
  WriteFile("fonts/tallow.ttf", TrueTypeBytes(3));
  SetVar("FONTS", "C:\\fonts");
  EXPECT_EQ(RunEntries("$Tallow Sans Bold (TrueType) %X%=%FONTS%\\tallow.ttf"), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"add C:\\fonts\\tallow.ttf = 1", "broadcast"}));
  // The key is not expanded and keeps its letters, blanks and parentheses.
  EXPECT_EQ(FontValue(kNtFontList, "Tallow Sans Bold (TrueType) %X%"), "C:\\fonts\\tallow.ttf");
  EXPECT_EQ(FontValue(kNtFontList, "tallow sans bold (truetype) %x%"), "C:\\fonts\\tallow.ttf")
      << "registry names ignore case";
  EXPECT_EQ(host::LoadedFonts(), (std::vector<std::string>{"C:\\fonts\\tallow.ttf"}));
}

TEST_F(FontTest, FilesThatAreNoFontAreNeitherRecordedNorAnnounced) {
  WriteFile("fonts/readme.txt", "not a font at all");
  WriteFile("fonts/short.ttf", std::string("\x00\x01\x00\x00", 4));
  WriteFile("fonts/notables.ttf", TrueTypeBytes(0));
  WriteFile("fonts/lying.ttc", CollectionBytes(2).substr(0, 16));
  std::filesystem::create_directories(root_ + "/fonts/dir.ttf");
  const char* files[] = {"readme.txt", "short.ttf", "notables.ttf",
                         "lying.ttc",  "dir.ttf",   "missing.ttf"};
  for (const char* file : files) {
    EXPECT_EQ(RunEntries(std::string("$Name=C:\\fonts\\") + file), 0) << file;
    EXPECT_EQ(Calls().back(), std::string("add C:\\fonts\\") + file + " = 0");
    EXPECT_EQ(FontValue(kNtFontList, "Name"), "<none>") << file;
  }
  EXPECT_EQ(Calls().size(), std::size(files)) << "no broadcast";
  EXPECT_TRUE(host::LoadedFonts().empty());
}

TEST_F(FontTest, InstallStatusesAndWhatEachLeaves) {
  WriteFile("a.ttf", TrueTypeBytes(1));
  // A failed expansion stops the section before anything is loaded.
  EXPECT_EQ(RunEntries("$Name=%NOPE%\\a.ttf"), 1);
  EXPECT_TRUE(Calls().empty());
  // A font list that cannot be written: loaded and announced, not recorded, status 0.
  host::SetRegistryKeyReadOnly(
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion"
      "\\Fonts",
      true);
  EXPECT_EQ(RunEntries("$Name=C:\\a.ttf"), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"add C:\\a.ttf = 1", "broadcast"}));
  EXPECT_EQ(FontValue(kNtFontList, "Name"), "<none>");
}

TEST_F(FontTest, TheDataIsTheFileExactlyAsExpandedAndACollectionAddsEachFont) {
  WriteFile("#1.ttf", TrueTypeBytes(1));
  WriteFile("family.ttc", CollectionBytes(3));
  EXPECT_EQ(RunEntries("$Hash=#1.ttf\n$Family=C:\\family.ttc"), 0);
  EXPECT_EQ(FontValue(kNtFontList, "Hash"), "#1.ttf") << "text, not the number notation";
  EXPECT_EQ(Calls(), (std::vector<std::string>{"add #1.ttf = 1", "broadcast",
                                               "add C:\\family.ttc = 3", "broadcast"}));
  EXPECT_EQ(host::LoadedFonts().size(), 4u);
}

TEST_F(FontTest, RemoveUnloadsTheRecordedFileAndLeavesTheValue) {
  WriteFile("fonts/tallow.ttf", TrueTypeBytes(1));
  EXPECT_EQ(RunEntries("$Tallow Sans (TrueType)=C:\\fonts\\tallow.ttf\n"
                       "fontdel=Tallow Sans (TrueType)"),
            0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"add C:\\fonts\\tallow.ttf = 1", "broadcast",
                                               "remove C:\\fonts\\tallow.ttf = 1", "broadcast"}));
  EXPECT_TRUE(host::LoadedFonts().empty());
  EXPECT_EQ(FontValue(kNtFontList, "Tallow Sans (TrueType)"), "C:\\fonts\\tallow.ttf");
  EXPECT_EQ(FileText("fonts/tallow.ttf"), TrueTypeBytes(1));
}

TEST_F(FontTest, RemoveStatuses) {
  const std::string fits(259, 'f');
  const std::string tooLong(260, 'f');
  ASSERT_EQ(SetRegValue((std::string(kNtFontList) + "\\Fits").c_str(), fits.c_str()), 0);
  ASSERT_EQ(SetRegValue((std::string(kNtFontList) + "\\Long").c_str(), tooLong.c_str()), 0);
  SetVar("NAME", "Fits");
  // The value is taken as written: a variable in it is not expanded.
  EXPECT_EQ(RunEntries("fontdel=%NAME%\nfontdel=Unknown\nfontdel=Long"), 0);
  EXPECT_TRUE(Calls().empty()) << "nothing removed, nothing announced";
  // 259 characters and the terminator fill the buffer exactly.
  EXPECT_EQ(RunEntries("fontdel=Fits"), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"remove " + fits + " = 0", "broadcast"}));

  host::DenyRegistryKey(
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", true);
  EXPECT_EQ(RunEntries("fontdel=Fits"), 1);
  host::ResetPlatform();
  host::MapDrive('C', root_);
  EXPECT_EQ(RunEntries("fontdel=Fits"), 1) << "no font list at all";
  EXPECT_TRUE(Calls().empty());
}

// Both commands use the font list of the platform the installer runs on.
TEST_F(FontTest, NtAndOtherPlatformsUseTheirOwnFontList) {
  struct Case {
    uint32_t platformId;
    const char* used;
    const char* otherKey;  // denied, so that any use of it would show
  };
  const Case cases[] = {
      {2, kNtFontList, "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts"},
      {1, kWindowsFontList,
       "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platformId);
    host::ResetPlatform();
    host::MapDrive('C', root_);
    host::SetVersion(0x00000004u, c.platformId);
    ReleaseScriptState();
    PrepareScriptState("C:\\tallow\\tallow.exe");
    MakeKey(kNtFontList);
    MakeKey(kWindowsFontList);
    host::DenyRegistryKey(c.otherKey, true);
    WriteFile("a.ttf", TrueTypeBytes(1));
    EXPECT_EQ(RunEntries("$A=C:\\a.ttf\nfontdel=A"), 0);
    EXPECT_EQ(FontValue(c.used, "A"), "C:\\a.ttf");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"add C:\\a.ttf = 1", "broadcast",
                                                 "remove C:\\a.ttf = 1", "broadcast"}));
  }
}

}  // namespace
