// The install journal on the host platform: what a run records as it copies files and makes
// directories, what its uninstall script takes back (and what it leaves), and the rollback of a
// failed run.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/record_format.h"
#include "script/script_state.h"
#include "script_fixture.h"

namespace {

class JournalFilesTest : public ScriptTest {
 protected:
  bool Exists(const std::string& relative) {
    struct stat info;
    return lstat((root_ + "/" + relative).c_str(), &info) == 0;
  }

  // Runs the install script's [main] as tallow.exe would: the section, then the end of the run.
  int Install(const char* section = "main") {
    ScriptPath = "C:\\script.ini";
    int status = Run(section);
    journal::EndRun(status);
    return status;
  }

  int Uninstall(const char* script = "C:\\app\\uninstall.ini") {
    ScriptPath = script;
    return Run("main");
  }

  // Every entry below C:, directories with a trailing "/", sorted.
  std::vector<std::string> Tree() {
    std::vector<std::string> all;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      std::string name = entry.path().string().substr(root_.size() + 1);
      all.push_back(entry.is_directory() ? name + "/" : name);
    }
    std::sort(all.begin(), all.end());
    return all;
  }
};

const char* const kInstall =
    "[main]\n"
    "journal=C:\\app\\uninstall.ini\n"
    ":C:\\src\\*.*=C:\\app\\bin\n"
    ":C:\\src\\a.txt=C:\\shared\n";

TEST_F(JournalFilesTest, UninstallTakesBackExactlyWhatTheInstallCreated) {
  WriteFile("src/a.txt", "alpha");
  WriteFile("src/b.txt", "bravo");
  WriteFile("shared/own.txt", "the user's");
  WriteScript(kInstall);
  std::vector<std::string> before = Tree();

  ASSERT_EQ(Install(), 0);
  EXPECT_EQ(FileText("app/bin/a.txt"), "alpha");
  EXPECT_EQ(FileText("shared/a.txt"), "alpha");
  std::string journalText = FileText("app/uninstall.ini");
  EXPECT_EQ(journalText.rfind(journal::kSignature, 0), 0u);
  // No temporary file or backup outlives the run.
  for (const std::string& entry : Tree()) EXPECT_EQ(entry.find("~tlw"), std::string::npos) << entry;

  EXPECT_EQ(Uninstall(), 0);
  EXPECT_EQ(Tree(), before);
  // A second uninstall finds nothing to do.
  WriteFile("copy.ini", journalText);
  EXPECT_EQ(Uninstall("C:\\copy.ini"), 0);
  // The copy was a journal, so it went too; the tree is as before the install.
  EXPECT_EQ(Tree(), before);
}

// A destination written with a trailing backslash is taken for missing and made again, which
// fails; the directory was there all along, so its uninstall must not take it away.
TEST_F(JournalFilesTest, ADirectoryThatWasThereIsNotRecordedHoweverItIsWritten) {
  WriteFile("src/a.txt", "alpha");
  ASSERT_EQ(mkdir((root_ + "/keep").c_str(), 0777), 0);
  WriteScript(
      "[main]\n"
      "journal=C:\\app\\uninstall.ini\n"
      ":C:\\src\\a.txt=C:\\keep\\\n");
  std::vector<std::string> before = Tree();

  EXPECT_EQ(Install(), 1);
  EXPECT_EQ(FileText("app/uninstall.ini").find("keep"), std::string::npos);
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_EQ(Tree(), before);
}

TEST_F(JournalFilesTest, AFileChangedAfterTheInstallAndWhatItsDirectoryHoldsStay) {
  WriteFile("src/a.txt", "alpha");
  WriteFile("src/b.txt", "bravo");
  WriteScript(kInstall);
  ASSERT_EQ(Install(), 0);
  WriteFile("app/bin/a.txt", "edited by the user");
  WriteFile("app/bin/notes.txt", "the user's own");
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_EQ(FileText("app/bin/a.txt"), "edited by the user");
  EXPECT_EQ(FileText("app/bin/notes.txt"), "the user's own");
  EXPECT_FALSE(Exists("app/bin/b.txt"));
  EXPECT_FALSE(Exists("shared/a.txt"));
  EXPECT_FALSE(Exists("app/uninstall.ini"));
}

TEST_F(JournalFilesTest, AReplacedFileStaysAfterTheRunAndItsBackupGoes) {
  WriteFile("src/a.txt", "alpha");
  WriteFile("src/b.txt", "bravo");
  WriteFile("shared/a.txt", "the earlier product's");
  WriteScript(kInstall);
  ASSERT_EQ(Install(), 0);
  EXPECT_EQ(FileText("shared/a.txt"), "alpha");
  EXPECT_EQ(Uninstall(), 0);
  // It was there before the install: not the install's to delete.
  EXPECT_EQ(FileText("shared/a.txt"), "alpha");
  EXPECT_EQ(Tree(),
            (std::vector<std::string>{"WINDOWS/", "WINDOWS/SYSTEM32/", "script.ini", "shared/",
                                      "shared/a.txt", "src/", "src/a.txt", "src/b.txt"}));
}

TEST_F(JournalFilesTest, AFailedRunWithRollbackLeavesNothingAndPutsReplacedFilesBack) {
  WriteFile("src/a.txt", "alpha");
  WriteFile("src/b.txt", "bravo");
  WriteFile("shared/a.txt", "the earlier product's");
  WriteScript(std::string(kInstall) + "rollback=\nabort=\n");
  std::vector<std::string> before = Tree();
  EXPECT_EQ(Install(), 1);
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(FileText("shared/a.txt"), "the earlier product's");
}

TEST_F(JournalFilesTest, WithoutRollbackAFailedRunKeepsItsChangesAndItsUninstallScript) {
  WriteFile("src/a.txt", "alpha");
  WriteFile("src/b.txt", "bravo");
  WriteScript(std::string(kInstall) + "abort=\n");
  EXPECT_EQ(Install(), 1);
  EXPECT_EQ(FileText("app/bin/a.txt"), "alpha");
  EXPECT_TRUE(Exists("app/uninstall.ini"));
}

TEST_F(JournalFilesTest, ASecondInstallAppendsAndItsRollbackKeepsTheFirstOnesRecords) {
  WriteFile("src/a.txt", "alpha");
  WriteFile("src/b.txt", "bravo");
  WriteScript(std::string(kInstall) +
              "[again]\njournal=C:\\app\\uninstall.ini\nrollback=\n"
              ":C:\\src\\b.txt=C:\\app\\more\nabort=\n");
  ASSERT_EQ(Install(), 0);
  std::string first = FileText("app/uninstall.ini");
  EXPECT_EQ(Install("again"), 1);
  EXPECT_FALSE(Exists("app/more"));
  EXPECT_EQ(FileText("app/uninstall.ini"), first);
  EXPECT_EQ(Uninstall(), 0);
  EXPECT_FALSE(Exists("app"));
}

TEST_F(JournalFilesTest, AFileOfThatNameThatIsNoJournalIsNeverWrittenOver) {
  WriteFile("src/a.txt", "alpha");
  WriteFile("app/uninstall.ini", "[main]\nsomething=else\n");
  WriteScript(kInstall);
  EXPECT_EQ(Install(), 1);
  EXPECT_EQ(FileText("app/uninstall.ini"), "[main]\nsomething=else\n");
  EXPECT_FALSE(Exists("app/bin"));
}

// A run killed while writing its journal leaves it cut anywhere. Whatever the cut, the uninstall
// takes back every change a whole record describes and deletes nothing else.
TEST_F(JournalFilesTest, AJournalCutAtAnyByteTakesBackWhatItsWholeRecordsSay) {
  WriteFile("src/a.txt", "alpha");
  WriteFile("src/b.txt", "bravo");
  WriteScript(kInstall);
  ASSERT_EQ(Install(), 0);
  const std::string whole = FileText("app/uninstall.ini");
  std::vector<std::string> installed = Tree();
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    std::string kept = whole.substr(0, cut);
    WriteFile("app/uninstall.ini", kept);
    Uninstall();
    // Each created file goes exactly when a whole record names it.
    for (const char* file : {"app/bin/a.txt", "app/bin/b.txt", "shared/a.txt"}) {
      std::string windows = std::string("C:\\") + file;
      for (char& c : windows)
        if (c == '/') c = '\\';
      size_t at = kept.find("file=" + windows + "|");
      bool whole_record = at != std::string::npos && kept.find('\n', at) != std::string::npos;
      EXPECT_EQ(Exists(file), !whole_record) << file;
    }
    EXPECT_TRUE(Exists("src/a.txt"));
    EXPECT_TRUE(Exists("src/b.txt"));
    // Put the install back for the next cut.
    for (const std::string& entry : installed)
      if (entry.back() == '/') std::filesystem::create_directories(root_ + "/" + entry);
    WriteFile("app/bin/a.txt", "alpha");
    WriteFile("app/bin/b.txt", "bravo");
    WriteFile("shared/a.txt", "alpha");
  }
}

TEST(JournalRecordTest, FieldsComeBackExactlyAndATornLineIsRefused) {
  const char* fields[] = {"C:\\a|b%c", "line\r\nbreak", "", "\x7f\x01 end"};
  TString line = journal::FormatRecord("file", fields, 4);
  journal::Record record;
  ASSERT_TRUE(journal::ParseRecord(line.c_str(), line.size(), &record));
  EXPECT_STREQ(record.kind.c_str(), "file");
  ASSERT_EQ(record.count, 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_STREQ(record.Field(i), fields[i]);
  // One line only: escapes leave no separator or line break inside it.
  EXPECT_EQ(std::string(line.c_str()).find('\n'), line.size() - 1);
  for (size_t cut = 0; cut + 2 < line.size(); ++cut)
    EXPECT_FALSE(journal::ParseRecord(line.c_str(), cut, &record)) << cut;
  std::string changed = line.c_str();
  changed[6] = changed[6] == 'x' ? 'y' : 'x';
  EXPECT_FALSE(journal::ParseRecord(changed.c_str(), changed.size(), &record));
}

}  // namespace

namespace {

// Program Manager groups: one the install made goes whole; one that was there keeps everything
// but the items the install added.
TEST_F(JournalFilesTest, GroupsTheInstallMadeGoAndItemsAddedToOthersGo) {
  std::filesystem::create_directories(root_ + "/WINDOWS/Start Menu/Programs/Existing");
  host::SetSpecialFolder(0x02, "C:\\WINDOWS\\Start Menu\\Programs");
  host::SetSpecialFolder(0x17, "C:\\WINDOWS\\All Users\\Programs");
  WriteScript(
      "[main]\njournal=C:\\app\\uninstall.ini\n"
      "@CreateGroup=Example\n@AddItem=C:\\app\\a.exe,\"Tool A\"\n"
      "@CreateGroup2=Existing\n@AddItem2=C:\\app\\b.exe, Tool B\n@AddItem3=C:\\app\\c.exe\n");
  ASSERT_EQ(Install(), 0);
  size_t installed = host::ProgramManagerExecutes().size();
  EXPECT_EQ(Uninstall(), 0);
  std::vector<std::string> sent(host::ProgramManagerExecutes().begin() + installed,
                                host::ProgramManagerExecutes().end());
  auto z = [](const char* text) { return std::string(text) + '\0'; };
  // Newest first; the unnamed item is the manager's to name and is not asked for.
  EXPECT_EQ(sent, (std::vector<std::string>{z("[ShowGroup(Existing,1)]"), z("[DeleteItem(Tool B)]"),
                                            z("[DeleteGroup(Example)]")}));
}

}  // namespace
