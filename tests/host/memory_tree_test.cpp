// Memory files carry every file command, not only profiles: the same script, run on the disk and
// then with memory files on, must give the same statuses and leave the same files, directories,
// attributes, shortcuts, fonts and launches; and with memory files on, the disk stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal.h"
#include "platform/file_system.h"
#include "script_fixture.h"

namespace {

// Every entry below a directory, listed through the platform's own file services so that the
// same walk reads the disk or the memory tree: path, attributes, and a file's bytes.
void Describe(const std::string& directory, std::string* out) {
  std::vector<std::string> subdirectories;
  files::FindEntry entry;
  FindHandle search = files::FindFirstEntry((directory + "\\*").c_str(), &entry);
  for (bool more = search != nullptr; more; more = files::FindNextEntry(search, &entry)) {
    std::string name = entry.name;
    if (name == "." || name == "..") continue;
    std::string path = directory + "\\" + name;
    *out += path + " [" + std::to_string(entry.attributes) + "]";
    if (entry.attributes & files::kDirectory) {
      subdirectories.push_back(path);
    } else {
      std::string bytes = ReadThroughPlatform(path);
      *out += " " + std::to_string(bytes.size()) + " bytes: " + bytes.substr(0, 40);
    }
    *out += "\n";
  }
  files::CloseFind(search);
  for (const std::string& subdirectory : subdirectories) Describe(subdirectory, out);
}

// Sections run in turn, each a family of file commands with its failures.
constexpr const char* kScript =
    "[copy]\n"
    ":C:\\src\\*.*=C:\\app\\bin\n"
    ":C:\\src\\sub\\*=C:\\app\\sub\n"
    ":C:\\src\\PLAIN.TXT=C:\\app\n"
    ":c:\\SRC\\readme.tx_=C:\\app\\doc\n"
    "[copy_over_readonly]\n"
    ":C:\\src\\plain.txt=C:\\locked\n"
    "[copy_missing_source]\n"
    ":C:\\nowhere\\*.txt=C:\\app\\none\n"
    "[copy_into_file]\n"
    ":C:\\src\\plain.txt=C:\\src\\plain.txt\n"
    "[profiles]\n"
    "^C:\\app\\app.ini{main}path=C:\\app\n"
    "^app.ini{main}count=2\n"
    "ini=more\n"
    "^C:\\locked\\plain.txt{s}k=v\n"
    "[more]\n"
    "inifile=C:\\app\\bin\\plain.txt\n"
    "section=added\n"
    "k=v\n"
    "[links]\n"
    "&C:\\app\\bin\\plain.txt=C:\\app\\Plain.lnk\n"
    "&C:\\app\\bin\\plain.txt=C:\\locked\\plain.txt\n"
    "[fonts]\n"
    "$Sample=C:\\src\\font.ttf\n"
    "$Not a font=C:\\src\\plain.txt\n"
    "[programs]\n"
    "run=C:\\src\\setup.exe /s\n"
    "start=\"C:\\src\\setup.exe\" two words\n"
    "[missing_program]\n"
    "run=C:\\src\\nothing.exe\n"
    "[delete]\n"
    "filedel=C:\\app\\sub\n"
    "filedel=C:\\app\\bin\\*.txt\n"
    "filedel=C:\\locked\\*.*\n"
    "filedel=C:\\src\\hidden.txt\n"
    "[exists]\n"
    "^C:\\results.ini{r}<^C:\\app\\app.ini{main}path>=found\n";

class MemoryTreeTest : public ScriptTest {
 protected:
  // The same start on the disk for every run: sources of each kind, a read-only file in the way.
  void MakeSources() {
    WriteFile("src/plain.txt", "plain text");
    WriteFile("src/readonly.txt", "read-only");
    WriteFile("src/hidden.txt", "hidden");
    WriteFile("src/sub/inner.txt", "inner");
    WriteFile("src/setup.exe", "");
    std::string font("\x00\x01\x00\x00\x00\x01", 6);
    WriteFile("src/font.ttf", font + std::string(40, '\0'));
    WriteFile("src/readme.tx_", Compressed());
    WriteFile("locked/plain.txt", "kept");
    WriteScript(kScript);
    ASSERT_TRUE(host::SetFileAttributes("C:\\src\\readonly.txt", files::kReadOnly));
    ASSERT_TRUE(host::SetFileAttributes("C:\\src\\hidden.txt", files::kHidden));
    ASSERT_TRUE(host::SetFileAttributes("C:\\locked\\plain.txt", files::kReadOnly));
  }

  // A small SZDD file (signature, mode 'A', missing last letter, length, and a stream of literal
  // bytes with flag bytes of all ones) that expands to "compressed".
  static std::string Compressed() {
    std::string text = "compressed";
    std::string bytes("SZDD\x88\xf0\x27\x33", 8);
    bytes += 'A';
    bytes += 't';
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(text.size() >> shift);
    for (size_t i = 0; i < text.size(); i += 8) {
      bytes += '\xff';
      bytes += text.substr(i, 8);
    }
    return bytes;
  }

  // A fresh platform and script state, drive C: mapped to `directory`.
  void StartAfresh(const std::string& directory) {
    ReleaseScriptState();
    journal::Reset();
    host::ResetPlatform();
    root_ = directory;
    host::MapDrive('C', root_);
    std::filesystem::create_directories(root_ + "/WINDOWS/SYSTEM32");
    ResetStartupState();
    PrepareScriptState("C:\\tallow\\tallow.exe");
    ScriptPath = "C:\\script.ini";
  }

  // Runs every section of the script; their statuses and what the run left.
  std::string RunAll() {
    std::string outcome;
    for (const char* section :
         {"copy", "copy_over_readonly", "copy_missing_source", "copy_into_file", "profiles",
          "links", "fonts", "programs", "missing_program", "delete", "exists"}) {
      outcome += std::string(section) + " -> " + std::to_string(Run(section)) + "\n";
    }
    Describe("C:", &outcome);
    for (const host::LaunchRecord& launch : host::RecordedLaunches())
      outcome += "launched " + launch.file + " | " + launch.parameters + "\n";
    for (const std::string& font : host::LoadedFonts()) outcome += "font " + font + "\n";
    return outcome;
  }
};

TEST_F(MemoryTreeTest, FileCommandsLeaveTheSameResultsInMemoryAsOnDisk) {
  MakeSources();
  std::string before;
  Describe("C:", &before);
  std::string onDisk = RunAll();

  // A fresh start, the same sources, memory files on.
  ReleaseScriptState();
  host::ResetPlatform();
  host_test::TempDir second;
  root_ = second.path();
  host::MapDrive('C', root_);
  std::filesystem::create_directories(root_ + "/WINDOWS/SYSTEM32");
  MakeSources();
  ResetStartupState();
  PrepareScriptState("C:\\tallow\\tallow.exe");
  ScriptPath = "C:\\script.ini";
  host::UseMemoryFiles(true);
  std::string inMemory = RunAll();

  EXPECT_EQ(onDisk, inMemory);
  EXPECT_NE(onDisk.find("C:\\app\\doc\\readme.tx_ [32] 10 bytes: compressed"), std::string::npos)
      << onDisk;
  EXPECT_NE(onDisk.find("launched C:\\src\\setup.exe | /s"), std::string::npos) << onDisk;
  EXPECT_NE(onDisk.find("C:\\app=found"), std::string::npos) << onDisk;

  host::UseMemoryFiles(false);
  std::string after;
  Describe("C:", &after);
  EXPECT_EQ(before, after) << "memory files wrote to the disk";
}

// The journal in a memory file as on the disk: the same installs, with the journal on, leave the
// same files and journal and are taken back (by the uninstall or the rollback of a failed run)
// the same way, down to the sums that tell a file the install wrote from one changed since.
TEST_F(MemoryTreeTest, JournalledRunsAndTheirUndoingEndAsOnTheDisk) {
  struct Case {
    const char* name;
    const char* install;
  };
  const Case cases[] = {
      {"uninstall",
       "[main]\njournal=C:\\app\\uninstall.ini\n:C:\\src\\*.*=C:\\app\\bin\n"
       ":C:\\src\\a.txt=C:\\shared\n^C:\\app\\app.ini{s}k=v\n"},
      {"rollback",
       "[main]\njournal=C:\\app\\uninstall.ini\nrollback=\n:C:\\src\\*.*=C:\\app\\bin\n"
       ":C:\\src\\a.txt=C:\\shared\nabort=\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::string outcome[2];
    for (bool memory : {false, true}) {
      host_test::TempDir drive;
      StartAfresh(drive.path());
      WriteFile("src/a.txt", "alpha");
      WriteFile("src/b.txt", "bravo");
      WriteFile("shared/a.txt", "the earlier product's");
      WriteScript(test.install);
      host::UseMemoryFiles(memory);
      std::string before;
      Describe("C:", &before);
      std::string& out = outcome[memory];
      int status = Run("main");
      journal::EndRun(status);
      journal::Reset();
      out += "install -> " + std::to_string(status) + "\n";
      Describe("C:", &out);
      if (files::ReadAttributes("C:\\app\\uninstall.ini") != files::kNoAttributes) {
        ScriptPath = "C:\\app\\uninstall.ini";
        out += "uninstall -> " + std::to_string(Run("main")) + "\n";
        journal::Reset();
      }
      std::string after;
      Describe("C:", &after);
      out += after;
      // What the install made goes; what was there before stays (its replaced file is the
      // install's for an uninstall, the earlier one after a rollback).
      std::string expected = before;
      if (std::string(test.name) == "uninstall") {
        size_t earlier = expected.find("21 bytes: the earlier product's");
        ASSERT_NE(earlier, std::string::npos) << expected;
        expected.replace(earlier, 31, "5 bytes: alpha");
      }
      EXPECT_EQ(after, expected) << (memory ? "memory" : "disk");
    }
    EXPECT_EQ(outcome[false], outcome[true]);
  }
}

// Edges of the tree itself: a path through a file, a directory moved into itself, the drive's
// root, names in other letter cases, a file put in memory below directories that do not exist.
TEST_F(MemoryTreeTest, PathsAndMovesAnswerAsOnTheDisk) {
  WriteFile("dir/file.txt", "x");
  WriteFile("dir/sub/inner.txt", "y");
  WriteFile("readonly.txt", "r");
  ASSERT_TRUE(host::SetFileAttributes("C:\\readonly.txt", files::kReadOnly));
  for (bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "disk");
    host::UseMemoryFiles(memory);
    EXPECT_FALSE(files::MakeDirectory("C:\\dir\\file.txt\\new"));
    EXPECT_FALSE(files::MakeDirectory("C:\\"));
    EXPECT_FALSE(files::RemoveEmptyDirectory("C:\\dir"));
    EXPECT_FALSE(files::RemoveFile("C:\\dir"));
    EXPECT_EQ(files::ReadAttributes("c:\\DIR\\FILE.TXT"), files::kArchive);
    EXPECT_EQ(files::ReadAttributes("C:\\dir\\missing"), files::kNoAttributes);
    EXPECT_FALSE(files::MoveReplacing("C:\\dir", "C:\\dir\\sub\\moved"));
    EXPECT_FALSE(files::MoveReplacing("C:\\dir", "C:\\dir\\file.txt"));
    EXPECT_FALSE(files::MoveReplacing("C:\\dir\\file.txt", "C:\\READONLY.TXT"));
    EXPECT_FALSE(files::RemoveFile("C:\\readonly.txt"));
    FileHandle source = files::OpenForReading("C:\\dir\\file.txt");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(files::CopyToFile(source, "C:\\readonly.txt", true),
              files::CopyOutcome::kDestinationRefused);
    EXPECT_EQ(files::CopyToFile(source, "C:\\dir\\sub\\inner.txt", false),
              files::CopyOutcome::kDestinationExists);
    EXPECT_EQ(files::CopyToFile(source, "C:\\dir\\copy.txt", false), files::CopyOutcome::kCopied);
    files::CloseFile(source);
    EXPECT_TRUE(files::RemoveFile("C:\\dir\\copy.txt"));
    EXPECT_TRUE(files::MoveReplacing("C:\\dir\\FILE.txt", "C:\\dir\\sub\\moved.txt"));
    EXPECT_EQ(files::ReadAttributes("C:\\dir\\file.txt"), files::kNoAttributes);
    EXPECT_TRUE(files::MoveReplacing("C:\\dir\\sub\\moved.txt", "C:\\dir\\file.txt"));
    EXPECT_TRUE(files::MakeDirectory("C:\\dir\\empty\\"));
    EXPECT_TRUE(files::RemoveEmptyDirectory("C:\\dir\\EMPTY"));
    char temp[sys::kMaxPath];
    ASSERT_TRUE(files::MakeTempFileIn("C:\\dir", temp));
    EXPECT_EQ(files::ReadAttributes(temp), files::kArchive);
    EXPECT_TRUE(files::RemoveFile(temp));
    // A file open for writing, as the journal keeps its own: made new or an existing regular
    // file, written anywhere (a gap reads as zeros), cut back; deleted while open, it takes the
    // writes and stays gone; a file written whole over it is a new one that takes none.
    EXPECT_EQ(files::OpenForAppending("C:\\dir\\file.txt", true), nullptr);
    EXPECT_EQ(files::OpenForAppending("C:\\dir\\missing.txt", false), nullptr);
    EXPECT_EQ(files::OpenForAppending("C:\\dir", false), nullptr);
    EXPECT_EQ(files::OpenForAppending("C:\\dir\\new.txt\\", true), nullptr);
    FileHandle written = files::OpenForAppending("C:\\dir\\new.txt", true);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(files::WriteBytes(written, "abcdef", 6));
    EXPECT_TRUE(files::TruncateAt(written, 4));
    EXPECT_TRUE(files::WriteBytes(written, "XY", 2));
    EXPECT_TRUE(files::SeekTo(written, 8));
    EXPECT_TRUE(files::WriteBytes(written, "Z", 1));
    uint32_t size = 0;
    EXPECT_TRUE(files::SizeOf(written, &size));
    EXPECT_EQ(size, 9u);
    files::CloseFile(written);
    EXPECT_EQ(ReadThroughPlatform("C:\\dir\\new.txt"), std::string("abcdXY\0\0Z", 9));
    FileHandle again = files::OpenForAppending("C:\\DIR\\NEW.TXT", false);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(files::SeekTo(again, 9));
    EXPECT_TRUE(files::RemoveFile("C:\\dir\\new.txt"));
    EXPECT_TRUE(files::WriteBytes(again, "!", 1));
    files::CloseFile(again);
    EXPECT_EQ(files::ReadAttributes("C:\\dir\\new.txt"), files::kNoAttributes);
    FileHandle log = files::OpenForAppending("C:\\dir\\log.ini", true);
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(profile::WriteString("s", "k", "v", "C:\\dir\\log.ini"));
    EXPECT_TRUE(files::WriteBytes(log, "unseen", 6));
    files::CloseFile(log);
    EXPECT_EQ(ReadThroughPlatform("C:\\dir\\log.ini").find("unseen"), std::string::npos);
    EXPECT_EQ(ReadIni("C:\\dir\\log.ini", "s", "k"), "v");
    EXPECT_TRUE(files::RemoveFile("C:\\dir\\log.ini"));
    EXPECT_TRUE(host::SetCurrentDirectory("c:\\dir\\SUB"));
    EXPECT_EQ(files::ReadAttributes("inner.txt"), files::kArchive);
    EXPECT_EQ(files::ReadAttributes("..\\..\\..\\dir"), files::kDirectory);
    EXPECT_TRUE(host::SetCurrentDirectory("C:\\"));
  }
  host::UseMemoryFiles(true);
  EXPECT_TRUE(host::SetMemoryFile("C:\\new\\deep\\file.ini", "[s]\nk=v\n"));
  EXPECT_EQ(files::ReadAttributes("C:\\new\\deep"), files::kDirectory);
  EXPECT_EQ(ReadIni("C:\\NEW\\deep\\file.ini", "s", "k"), "v");
  EXPECT_TRUE(files::RemoveFile("C:\\new\\deep\\file.ini"));
  EXPECT_EQ(ReadIni("C:\\new\\deep\\file.ini", "s", "k"), "") << "a deleted file is read empty";
  // A profile read before its directory moves is not read at the old place afterwards.
  ASSERT_TRUE(profile::WriteString("s", "k", "kept", "C:\\new\\deep\\kept.ini"));
  ASSERT_TRUE(profile::WriteString("s", "k", "beside", "C:\\new\\beside.ini"));
  EXPECT_EQ(ReadIni("C:\\new\\deep\\kept.ini", "s", "k"), "kept");
  EXPECT_TRUE(files::MoveReplacing("C:\\new\\deep", "C:\\moved"));
  EXPECT_EQ(ReadIni("C:\\new\\deep\\kept.ini", "s", "k"), "");
  EXPECT_EQ(ReadIni("C:\\moved\\kept.ini", "s", "k"), "kept");
  EXPECT_EQ(ReadIni("C:\\new\\beside.ini", "s", "k"), "beside");
  host::UseMemoryFiles(false);
  EXPECT_EQ(files::ReadAttributes("C:\\new"), files::kNoAttributes);
}

// A drive in memory only has no directory on the disk: with memory files on it starts empty and
// takes files like any other; on the disk it names nothing.
TEST_F(MemoryTreeTest, ADriveInMemoryOnlyStartsEmptyAndNamesNothingOnTheDisk) {
  host::MapMemoryDrive('d');
  host::UseMemoryFiles(true);
  EXPECT_EQ(files::ReadAttributes("D:\\"), files::kDirectory);
  files::FindEntry entry;
  EXPECT_EQ(files::FindFirstEntry("D:\\*", &entry), nullptr);
  ASSERT_TRUE(host::SetMemoryFile("D:\\app\\app.ini", "[s]\nk=v\n"));
  ASSERT_TRUE(profile::WriteString("s", "more", "w", "D:\\app\\app.ini"));
  EXPECT_EQ(ReadIni("d:\\APP\\app.ini", "s", "k"), "v");
  EXPECT_TRUE(host::SetCurrentDirectory("D:\\app"));
  EXPECT_EQ(ReadIni(".\\app.ini", "s", "more"), "w");
  EXPECT_TRUE(host::SetCurrentDirectory("C:\\"));
  host::UseMemoryFiles(false);
  EXPECT_EQ(files::ReadAttributes("D:\\"), files::kNoAttributes);
  EXPECT_FALSE(host::SetCurrentDirectory("D:\\"));
  // Mapped to a directory again, the drive is the disk's.
  host::MapDrive('D', root_);
  EXPECT_EQ(files::ReadAttributes("D:\\WINDOWS"), files::kDirectory);
}

// What the tree has not read yet is read from where it was on the disk, wherever it has moved.
TEST_F(MemoryTreeTest, EntriesMovedBeforeTheyAreReadKeepTheirContents) {
  WriteFile("far/inner/data.txt", "data");
  WriteFile("far/file.txt", "file");
  WriteFile("other/file.txt", "other");
  host::UseMemoryFiles(true);
  EXPECT_TRUE(files::MoveReplacing("C:\\far\\inner", "C:\\moved"));
  EXPECT_TRUE(files::MoveReplacing("C:\\far\\file.txt", "C:\\other\\file.txt"));
  EXPECT_EQ(ReadThroughPlatform("C:\\moved\\data.txt"), "data");
  EXPECT_EQ(ReadThroughPlatform("C:\\other\\file.txt"), "file");
  EXPECT_EQ(files::ReadAttributes("C:\\far\\inner"), files::kNoAttributes);
  host::UseMemoryFiles(false);
  EXPECT_EQ(ReadThroughPlatform("C:\\other\\file.txt"), "other") << "the disk is as it was";
}

// A drive mapped anew is read anew, profiles included.
TEST_F(MemoryTreeTest, ADriveMappedAgainIsReadAgain) {
  WriteFile("app.ini", "[s]\nk=first\n");
  host_test::TempDir other;
  ASSERT_TRUE(host_test::WriteFile(other / "app.ini", "[s]\nk=second\n"));
  host::UseMemoryFiles(true);
  EXPECT_EQ(ReadIni("C:\\app.ini", "s", "k"), "first");
  host::MapDrive('C', other.path());
  EXPECT_EQ(ReadIni("C:\\app.ini", "s", "k"), "second");
  EXPECT_EQ(ReadThroughPlatform("C:\\app.ini"), "[s]\nk=second\n");
}

}  // namespace
