// A journal cut short anywhere, as a run killed while appending leaves it, still takes back
// exactly the records that it holds whole: the uninstall script is cut at every byte, run, and
// each record's change is checked. The records name changes independent of each other (files,
// a key, a value, an INI entry), so each one's outcome says whether its record was taken. The
// lines are written here with a CRC of the test's own, so the format is checked as well.
// And a profile file that a run created and then emptied as it was killed while rewriting it
// still goes with the uninstall.
#include <stdint.h>
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "journal/record_format.h"
#include "script_fixture.h"

namespace {

uint32_t ZipCrc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string Hex32(uint32_t value) {
  char text[9];
  snprintf(text, sizeof text, "%08X", value);
  return text;
}

// "kind=fields|CRC" and CRLF.
std::string RecordLine(const std::string& body) {
  return body + "|" + Hex32(ZipCrc32(body)) + "\r\n";
}

// One record of the journal: its line, and whether the change it names is still there.
struct CutRecord {
  std::string line;
  bool (*present)(const std::string& root);
};

constexpr const char* kFileA = "app/a.txt";
constexpr const char* kFileB = "app/b.txt";
constexpr const char* kFileC = "app/c.txt";
constexpr const char* kContentA = "first file\r\n";
constexpr const char* kContentB = "second file, a little longer\r\n";
constexpr const char* kContentC = "third\r\n";

std::string FileRecord(const char* relative, const char* content) {
  std::string path = std::string("C:\\") + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  std::string bytes = content;
  return RecordLine("file=" + path + "|" + std::to_string(bytes.size()) + "|" +
                    Hex32(ZipCrc32(bytes)));
}

class JournalCutTest : public ScriptTest {
 protected:
  // The state after the install: every change the records name is there.
  void MakeInstalledState() {
    WriteFile(kFileA, kContentA);
    WriteFile(kFileB, kContentB);
    WriteFile(kFileC, kContentC);
    const char* const setup[][2] = {
        {"regaddkey", "LOCAL_MACHINE\\Software\\CutTest\\Made"},
        {"regaddkey2", "CURRENT_USER\\Software\\CutTest"},
        {"#CURRENT_USER\\Software\\CutTest\\Count", "#5"},
        {"^C:\\settings.ini{options}mode", "fast"},
        {"^C:\\settings.ini{options}kept", "yes"},
    };
    for (const auto& entry : setup)
      ASSERT_EQ(ExecuteCommand(entry[0], entry[1], ProcedureFor(nullptr)), 0) << entry[0];
  }
};

bool FilePresent(const std::string& root, const char* relative) {
  return std::filesystem::exists(root + "/" + relative);
}

TEST_F(JournalCutTest, CutAtEveryByteTakesBackExactlyItsWholeRecords) {
  const std::vector<CutRecord> records = {
      {FileRecord(kFileA, kContentA), [](const std::string& r) { return FilePresent(r, kFileA); }},
      {RecordLine("key=LOCAL_MACHINE\\Software\\CutTest\\Made"),
       [](const std::string&) { return KeyExists("LOCAL_MACHINE\\Software\\CutTest\\Made"); }},
      {FileRecord(kFileB, kContentB), [](const std::string& r) { return FilePresent(r, kFileB); }},
      // A DWORD 5 that was not there before.
      {RecordLine("value=CURRENT_USER\\Software\\CutTest|Count|4|05000000|-"),
       [](const std::string&) {
         char text[32];
         return QueryRegValue("CURRENT_USER\\Software\\CutTest\\Count", text, sizeof text) == 0;
       }},
      // An entry that was not there, in a section and a file that were.
      {RecordLine("ini=C:\\settings.ini|options|mode|fast|-|"),
       [](const std::string&) {
         char text[32];
         profile::GetString("options", "mode", text, sizeof text, "C:\\settings.ini");
         return std::string(text) == "fast";
       }},
      {FileRecord(kFileC, kContentC), [](const std::string& r) { return FilePresent(r, kFileC); }},
  };
  std::string header = std::string(journal::kSignature) +
                       "\r\n; Run it with: tallow.exe \"<this file>\"\r\n[main]\r\nundo=changes\r\n"
                       "\r\n[changes]\r\n";
  std::string text = header;
  std::vector<size_t> recordEnds;
  for (const CutRecord& record : records) {
    text += record.line;
    recordEnds.push_back(text.size());
  }

  for (size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut) + ": ..." +
                 text.substr(cut > 40 ? cut - 40 : 0, cut > 40 ? 40 : cut));
    MakeInstalledState();
    ASSERT_FALSE(HasFatalFailure());
    WriteFile("app/uninstall.ini", text.substr(0, cut));
    ScriptPath = "C:\\app\\uninstall.ini";
    EXPECT_EQ(Run("main"), 0);
    for (size_t i = 0; i < records.size(); ++i) {
      bool whole = recordEnds[i] <= cut;
      EXPECT_EQ(records[i].present(root_), !whole)
          << "record " << i << (whole ? " (whole) was not taken back: " : " (cut) was taken: ")
          << records[i].line;
    }
    // What no record names stays.
    EXPECT_EQ(ReadIni("C:\\settings.ini", "options", "kept"), "yes");
    EXPECT_TRUE(KeyExists("CURRENT_USER\\Software\\CutTest"));
  }
}

// The profile functions rewrite a whole file for each entry: a run killed in the middle leaves
// the file it created empty, and the records of its entries name entries that are gone. The
// file and its sections still go; a file that holds another program's text stays as it is.
TEST_F(JournalCutTest, AProfileFileTheRunEmptiedGoesWithTheUninstall) {
  struct Case {
    const char* name;
    const char* content;  // the profile file as the killed run left it
    bool stays;
  } cases[] = {
      {"emptied", "", false},
      {"blank lines only", "\r\n\r\n", false},
      {"another program's section", "[other]\r\nkey=x\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("results.ini", c.content);
    WriteFile("app/uninstall.ini", std::string(journal::kSignature) +
                                       "\r\n[main]\r\nundo=changes\r\n\r\n[changes]\r\n" +
                                       RecordLine("ini=C:\\results.ini|run|step|one|-|SF") +
                                       RecordLine("ini=C:\\results.ini|run|more|two|-|"));
    ScriptPath = "C:\\app\\uninstall.ini";
    EXPECT_EQ(Run("main"), 0);
    EXPECT_EQ(FileText("results.ini"), c.stays ? c.content : "<missing>");
  }
}

}  // namespace
