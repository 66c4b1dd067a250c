// The journal as tallow-run lists it after a run: each record in words, oldest first, and the
// lines that are no whole record named as skipped.
#include "app/host/journal_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/record_format.h"

namespace {

struct ListedRecord {
  const char* kind;
  std::vector<const char*> fields;
  const char* listed;
};

const ListedRecord kListed[] = {
    {"run", {"2026-12-18 02:00:00"}, "run began: 2026-12-18 02:00:00"},
    {"dir", {"C:\\Example"}, "directory created: C:\\Example"},
    {"scratch",
     {"C:\\Example\\~tlw0123456789abcdef.tmp"},
     "scratch directory made: C:\\Example\\~tlw0123456789abcdef.tmp"},
    {"void", {"C:\\Example\\x.dll"}, "file not put in place (one was there): C:\\Example\\x.dll"},
    {"file",
     {"C:\\Example\\a|b.txt", "12", "0A0B0C0D"},
     "file created: C:\\Example\\a|b.txt (12 bytes, CRC 0A0B0C0D)"},
    {"replace",
     {"C:\\Example\\x.dll", "C:\\Example\\~tlw1.tmp\\~tlw2.bak", "4", "DEADBEEF"},
     "file replaced: C:\\Example\\x.dll (old one kept as C:\\Example\\~tlw1.tmp\\~tlw2.bak; new "
     "one 4 bytes, "
     "CRC DEADBEEF)"},
    {"key",
     {"LOCAL_MACHINE\\Software\\Example"},
     "registry key created: LOCAL_MACHINE\\Software\\Example"},
    {"value",
     {"LOCAL_MACHINE\\Software\\Example", "Path", "1", "433A5C00", "-"},
     "registry value written: LOCAL_MACHINE\\Software\\Example\\Path = \"C:\\\" (there was none)"},
    {"value",
     {"CURRENT_USER\\Software\\Example", "", "4", "02000000", "4:01000000"},
     "registry value written: CURRENT_USER\\Software\\Example\\@ = dword:00000002 (was "
     "dword:00000001)"},
    {"value",
     {"CURRENT_USER\\Software\\Example", "Bits", "3", "0102", "?"},
     "registry value written: CURRENT_USER\\Software\\Example\\Bits = hex(3):01,02 (the old value "
     "could not be read)"},
    {"ini",
     {"", "Extensions", "exm", "example.exe ^.exm", "-", "S"},
     "INI entry written: WIN.INI [Extensions] exm=example.exe ^.exm (there was none; new "
     "section)"},
    {"ini",
     {"C:\\WINDOWS\\example.ini", "s", "e", "new", "=old", "SF"},
     "INI entry written: C:\\WINDOWS\\example.ini [s] e=new (was \"old\"; new section; new file)"},
    {"font", {"C:\\WINDOWS\\FONTS\\example.ttf"}, "font added: C:\\WINDOWS\\FONTS\\example.ttf"},
    {"group", {"Example"}, "Program Manager group created: \"Example\""},
    {"item", {"Example", "Read me"}, "Program Manager item added: \"Read me\" in \"Example\""},
    {"launch", {"run", "setup2.exe /q"}, "program run: setup2.exe /q (never taken back)"},
    {"launch", {"start", "notepad"}, "program started: notepad (never taken back)"},
    {"shared",
     {"C:\\WINDOWS\\SYSTEM\\ctl3d.dll", "1"},
     "shared file counted: C:\\WINDOWS\\SYSTEM\\ctl3d.dll (its count was set to 1 first for an "
     "earlier owner)"},
    {"shared", {"C:\\Example\\common.dll", "0"}, "shared file counted: C:\\Example\\common.dll"},
    {"later", {"a", "b"}, "record of unknown kind \"later\": a|b"},
};

std::string Header() {
  return std::string(journal::kSignature) + "\r\n[main]\r\nundo=changes\r\n\r\n[changes]\r\n";
}

std::string Line(const ListedRecord& record) {
  return journal::FormatRecord(record.kind, record.fields.data(), record.fields.size()).c_str();
}

TEST(JournalListingTest, EveryKindOfRecordIsOneLineInWordsOldestFirst) {
  std::string text = Header();
  std::vector<std::string> expected;
  for (const ListedRecord& record : kListed) {
    text += Line(record);
    expected.push_back(record.listed);
  }
  EXPECT_EQ(expected, run::DescribeJournal(text));
}

TEST(JournalListingTest, LinesThatAreNoWholeRecordAreListedAsSkipped) {
  std::string edited = Line(kListed[1]);
  edited[5] = 'D';  // the CRC no longer matches
  std::string cut = Line(kListed[2]).substr(0, 12);
  std::string text = Header() + edited + "; a comment\r\n" + Line(kListed[1]) + cut;
  std::vector<std::string> expected{
      "not a whole record (skipped): " + edited.substr(0, edited.size() - 2),
      "directory created: C:\\Example",
      "cut off, not a whole record (skipped): " + cut,
  };
  EXPECT_EQ(expected, run::DescribeJournal(text));
}

}  // namespace
