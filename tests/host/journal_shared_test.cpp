// Shared-file counts and fonts with the journal on: how "shared" counts an installed file, how
// the uninstall takes each count back, and how a font is loaded and removed again.
#include <string>
#include <vector>

#include "journal/registry_records.h"
#include "journal_fixture.h"

namespace {

constexpr const char* kSharedCounts =
    "LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr const char* kFile = "C:\\common\\lib.dll";

class JournalSharedTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    WriteFile("src/lib.dll", "library");
    SetVar("NAME", "lib.dll");  // the path is expanded
  }

  // The file's count, or "<none>".
  std::string Count() {
    // The value's name holds backslashes: it cannot be named by a value path.
    reg::OwnedKey key;
    if (OpenRegKey(kSharedCounts, key.Out()) != 0) return "<none>";
    unsigned char data[8];
    uint32_t type = 0;
    uint32_t size = sizeof data;
    if (reg::QueryValue(key.Get(), kFile, &type, data, &size) != reg::kSuccess) return "<none>";
    if (type != reg::kTypeDword || size != 4) return "<not a count>";
    return "#" + std::to_string(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24);
  }

  // One install run that copies the file in (as a new file of this run when `copies`) and
  // counts it.
  int InstallShared(bool copies) {
    BeginInstall();
    int status = copies ? RunEntries(":C:\\src\\lib.dll=C:\\common") : 0;
    if (status == 0) status = RunEntries("shared=C:\\common\\%NAME%");
    EndInstall(status);
    return status;
  }
};

TEST_F(JournalSharedTest, CountsAndTheirUndo) {
  struct Case {
    const char* name;
    bool fileBefore;          // an earlier product's copy is there
    const char* countBefore;  // its count, null for none
    int installs;             // runs appending to the same journal (only the first places it)
    bool changedAfter;        // another program rewrote the file after the installs
    const char* countAfterInstalls;
    const char* countAfterUninstall;
    bool fileAfterUninstall;
  } cases[] = {
      {"created by the install", false, nullptr, 1, false, "#1", "<none>", false},
      {"created, then changed", false, nullptr, 1, true, "#1", "<none>", true},
      {"there before, uncounted", true, nullptr, 1, false, "#2", "#1", true},
      {"there before, counted", true, "#3", 1, false, "#4", "#3", true},
      {"installed twice", false, nullptr, 2, false, "#2", "<none>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_ + "/common");
    std::filesystem::remove(root_ + "/" + kJournalFile);
    DeleteRegKey(kSharedCounts);
    if (c.fileBefore) WriteFile("common/lib.dll", "older");
    if (c.countBefore) {
      reg::OwnedKey key;
      ASSERT_EQ(CreateRegKey(kSharedCounts, key.Out()), 0);
      ASSERT_EQ(WriteRegValue(key.Get(), kFile, c.countBefore), 0);
    }
    for (int run = 0; run < c.installs; ++run)
      ASSERT_EQ(InstallShared(!c.fileBefore && run == 0), 0);
    EXPECT_EQ(Count(), c.countAfterInstalls);
    if (c.changedAfter) WriteFile("common/lib.dll", "newer library");
    Uninstall();
    EXPECT_EQ(Count(), c.countAfterUninstall);
    EXPECT_EQ(FileText("common/lib.dll") != "<missing>", c.fileAfterUninstall);
  }
}

TEST_F(JournalSharedTest, RecordsTellWhetherTheCountWasMadeOneForAnEarlierOwner) {
  WriteFile("common/lib.dll", "older");
  ASSERT_EQ(InstallShared(false), 0);
  ASSERT_EQ(InstallShared(false), 0);
  std::vector<std::string> shared = RecordsOf("shared");
  EXPECT_EQ(shared, (std::vector<std::string>{"shared=C:\\common\\lib.dll|1",
                                              "shared=C:\\common\\lib.dll|0"}));
  EXPECT_EQ(Count(), "#3");
}

TEST_F(JournalSharedTest, WithoutAJournalTheCountOfTheFullPathStillGrows) {
  // The count is named by the full path, however the script spells it.
  EXPECT_EQ(RunEntries("shared=C:\\common\\%NAME%\nshared2=C:\\common\\sub\\..\\%NAME%"), 0);
  EXPECT_EQ(Count(), "#2");
  EXPECT_EQ(RunEntries("shared=%NOPE%"), 1);
  EXPECT_EQ(FileText(kJournalFile), "<missing>");
}

TEST_F(JournalSharedTest, AFontIsRemovedAndAnnouncedAndItsListEntryGoes) {
  const std::string fontList = std::string("LOCAL_MACHINE\\") + FontsKey.c_str();
  reg::OwnedKey list;
  ASSERT_EQ(CreateRegKey(fontList.c_str(), list.Out()), 0);
  list.Reset();
  // The start of a TrueType file with one table.
  WriteFile("fonts/tallow.ttf", std::string("\x00\x01\x00\x00\x00\x01", 6) + std::string(22, '\0'));
  ASSERT_EQ(Install("$Tallow Sans=C:\\fonts\\tallow.ttf"), 0);
  ASSERT_EQ(host::LoadedFonts(), (std::vector<std::string>{"C:\\fonts\\tallow.ttf"}));
  size_t callsBeforeUninstall = host::RecordedFontCalls().size();
  Uninstall();
  EXPECT_TRUE(host::LoadedFonts().empty());
  const std::vector<host::FontCall>& calls = host::RecordedFontCalls();
  ASSERT_EQ(calls.size(), callsBeforeUninstall + 2);
  EXPECT_EQ(calls[callsBeforeUninstall].kind, host::FontCall::kRemove);
  EXPECT_EQ(calls[callsBeforeUninstall].result, 1);
  EXPECT_EQ(calls.back().kind, host::FontCall::kBroadcast);
  char text[kRegValueBufferSize];
  EXPECT_NE(QueryRegValue((fontList + "\\Tallow Sans").c_str(), text, sizeof text), 0);
}

}  // namespace
