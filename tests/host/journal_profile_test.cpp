// Profile (INI) entries written with the journal on: what is recorded before each write, and
// what the uninstall puts back, deletes or leaves.
#include <string>
#include <vector>

#include "journal_fixture.h"

namespace {

constexpr const char* kAppIni =
    "[s]\r\na=1\r\nb=\"  spaced  \"\r\n; a comment\r\n[other]\r\nz=9\r\n";
constexpr const char* kWinIni = "[windows]\r\nload=\r\nrun=x\r\n";

class JournalProfileTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    WriteFile("app.ini", kAppIni);
    WriteFile("WINDOWS/WIN.INI", kWinIni);
  }

  // Every profile write the journal records: a changed, a new and a quoted entry, a new section,
  // a new file, a bare name (the Windows directory), WIN.INI, and an "ini" section.
  static constexpr const char* kWrites =
      "^C:\\app.ini{s}a=2\n"
      "^C:\\app.ini{s}c=3\n"
      "^C:\\app.ini{s}d=\"  quoted  \"\n"
      "^C:\\app.ini{t}x=1\n"
      "^C:\\new.ini{n}k=v\n"
      "^bare.ini{s}k=v\n"
      "^{windows}load=app.exe\n"
      "^{Tallow}k=v\n"
      "ini=values\n"
      "[values]\n"
      "inifile=C:\\app.ini\n"
      "section=s\n"
      "b=new\n";
};

TEST_F(JournalProfileTest, RecordsHoldTheOldTextAndWhatWasNew) {
  ASSERT_EQ(Install(kWrites), 0);
  EXPECT_EQ(RecordsOf("ini"), (std::vector<std::string>{
                                  "ini=C:\\app.ini|s|a|2|=1|",
                                  "ini=C:\\app.ini|s|c|3|-|",
                                  "ini=C:\\app.ini|s|d|  quoted  |-|",
                                  "ini=C:\\app.ini|t|x|1|-|S",
                                  "ini=C:\\new.ini|n|k|v|-|SF",
                                  "ini=bare.ini|s|k|v|-|SF",
                                  "ini=|windows|load|app.exe|=|",
                                  "ini=|Tallow|k|v|-|S",
                                  "ini=C:\\app.ini|s|b|new|=  spaced  |",
                              }));
  EXPECT_EQ(ReadIni("C:\\WINDOWS\\bare.ini", "s", "k"), "v");
}

TEST_F(JournalProfileTest, UninstallRestoresEveryFileExactly) {
  ASSERT_EQ(Install(kWrites), 0);
  ASSERT_EQ(ReadIni("C:\\app.ini", "s", "b"), "new");
  Uninstall();
  EXPECT_EQ(FileText("app.ini"), kAppIni);
  EXPECT_EQ(FileText("WINDOWS/WIN.INI"), kWinIni);
  EXPECT_EQ(FileText("new.ini"), "<missing>");
  EXPECT_EQ(FileText("WINDOWS/bare.ini"), "<missing>");
}

TEST_F(JournalProfileTest, WhatChangedSinceTheInstallIsLeft) {
  ASSERT_EQ(Install("^C:\\app.ini{s}a=2\n"
                    "^C:\\app.ini{s}c=3\n"
                    "^C:\\app.ini{t}x=1\n"
                    "^C:\\new.ini{n}k=v\n"
                    "^C:\\gone.ini{g}k=v\n"),
            0);
  // After the install: an entry changed, one deleted, a foreign entry in the new section, a
  // foreign section in the new file.
  ASSERT_TRUE(profile::WriteString("s", "a", "5", "C:\\app.ini"));
  ASSERT_TRUE(profile::WriteString("s", "c", nullptr, "C:\\app.ini"));
  ASSERT_TRUE(profile::WriteString("t", "y", "2", "C:\\app.ini"));
  ASSERT_TRUE(profile::WriteString("their", "q", "1", "C:\\new.ini"));
  ASSERT_TRUE(files::RemoveFile("C:\\gone.ini"));
  EXPECT_EQ(UninstallNotingWhatIsLeft(),
            (std::vector<std::string>{
                "note: still holds other text: left C:\\new.ini",
                "note: still holds entries: left C:\\app.ini [t]",
                "note: changed since the install: left C:\\app.ini [s] a",
            }));
  EXPECT_EQ(ReadIni("C:\\app.ini", "s", "a"), "5");
  EXPECT_EQ(ReadIni("C:\\app.ini", "s", "c"), "");
  EXPECT_EQ(ReadIni("C:\\app.ini", "t", "x"), "");
  EXPECT_EQ(ReadIni("C:\\app.ini", "t", "y"), "2");
  EXPECT_EQ(ReadIni("C:\\new.ini", "n", "k"), "");
  EXPECT_EQ(ReadIni("C:\\new.ini", "their", "q"), "1");
  EXPECT_EQ(FileText("gone.ini"), "<missing>") << "not brought back";
}

}  // namespace
