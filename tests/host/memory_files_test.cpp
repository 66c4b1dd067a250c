// Memory files: the profile service's in-memory store (host::UseMemoryFiles), which fuzzing and
// tests that run many scripts use instead of the disk. Outcomes must match the disk's; only
// where the text lives differs.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "platform/files.h"
#include "platform/host/host_platform.h"
#include "platform/profile.h"
#include "tests/host/host_test_files.h"

namespace {

using host_test::ListDir;
using host_test::MakeDir;
using host_test::ReadFile;
using host_test::TempDir;
using host_test::WriteFile;

class MemoryFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetPlatform();
    ASSERT_FALSE(dir_.path().empty());
    host::MapDrive('C', dir_.path());
    ASSERT_TRUE(MakeDir(dir_ / "WINDOWS"));
  }
  void TearDown() override {
    ResetStartupState();
    host::ResetPlatform();
  }

  std::string Get(const char* file, const char* section = "s", const char* key = "k") {
    char buffer[256];
    profile::GetString(section, key, buffer, sizeof buffer, file);
    return buffer;
  }
  std::string Memory(const char* file) {
    std::string text;
    return host::GetMemoryFile(file, &text) ? text : "<none>";
  }

  TempDir dir_;
};

TEST_F(MemoryFilesTest, ScriptRunsFromMemoryAndWritesNothingToDisk) {
  host::UseMemoryFiles(true);
  ASSERT_TRUE(host::SetMemoryFile("C:\\tallow\\setup.ini",
                                  "[main]\r\n^C:\\out.ini{s}k=written\r\n^app.ini{a}b=c\r\n"));
  char program[] = "tallow-run";
  char script[] = "C:\\tallow\\setup.ini";
  char* argv[] = {program, script, nullptr};
  ConfigureFromCommandLine(2, argv);
  StartupRoutine();

  EXPECT_EQ("[s]\r\nk=written\r\n", Memory("C:\\out.ini"));
  EXPECT_EQ("[a]\r\nb=c\r\n", Memory("c:\\windows\\APP.INI")) << "a bare name is in WINDOWS";
  EXPECT_EQ(std::vector<std::string>{"WINDOWS"}, ListDir(dir_.path())) << "the disk was written";
  EXPECT_TRUE(ListDir(dir_ / "WINDOWS").empty());
}

TEST_F(MemoryFilesTest, FileIsTakenFromDiskOnceAndThenKeptInMemory) {
  ASSERT_TRUE(WriteFile(dir_ / "data.ini", "; note\n[s]\nk=disk\n"));
  host::UseMemoryFiles(true);
  EXPECT_EQ("disk", Get("C:\\DATA.INI"));

  ASSERT_TRUE(WriteFile(dir_ / "data.ini", "[s]\nk=changed on disk\n"));
  EXPECT_EQ("disk", Get("C:\\data.ini")) << "memory holds the first text it took";
  EXPECT_TRUE(profile::WriteString("s", "k", "memory", "C:\\data.ini"));
  EXPECT_EQ("memory", Get("C:\\data.ini"));
  EXPECT_EQ("; note\n[s]\nk=memory\n", Memory("C:\\data.ini")) << "lines kept as on disk";
  EXPECT_EQ("[s]\nk=changed on disk\n", ReadFile(dir_ / "data.ini"));
}

// Each case makes the same write with and without memory files; the outcomes must agree.
TEST_F(MemoryFilesTest, WritesSucceedAndFailAsOnDisk) {
  struct Case {
    const char* name;
    const char* file;
    const char* section;
    const char* key;    // null: delete the section
    const char* value;  // null: delete the entry
    bool written;
    const char* read;    // section s, key k afterwards
    const char* memory;  // what memory holds afterwards
  } cases[] = {
      {"new file", "C:\\new.ini", "s", "k", "v", true, "v", "[s]\r\nk=v\r\n"},
      {"existing file", "C:\\old.ini", "s", "k", "v", true, "v", "[s]\nk=v\n"},
      {"entry deleted from a missing file", "C:\\gone.ini", "s", "k", nullptr, true, "", "<none>"},
      {"section deleted", "C:\\old.ini", "s", nullptr, nullptr, true, "", ""},
      {"missing directory", "C:\\nodir\\x.ini", "s", "k", "v", false, "", "<none>"},
      {"directory in the file's place", "C:\\folder.ini", "s", "k", "v", false, "", "<none>"},
      {"empty section name", "C:\\old.ini", "", "k", "v", true, "old", "[s]\nk=old\n[]\nk=v\n"},
      {"denied", "C:\\old.ini", "s", "k", "v", false, "old", "[s]\nk=old\n"},
      {"read-only file", "C:\\readonly.ini", "s", "k", "v", false, "old", "[s]\nk=old\n"},
  };
  for (bool memory : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (memory ? " (memory)" : " (disk)"));
      host::ResetPlatform();
      TempDir dir;
      host::MapDrive('C', dir.path());
      ASSERT_TRUE(MakeDir(dir / "WINDOWS") && MakeDir(dir / "folder.ini"));
      ASSERT_TRUE(WriteFile(dir / "old.ini", "[s]\nk=old\n"));
      ASSERT_TRUE(WriteFile(dir / "readonly.ini", "[s]\nk=old\n"));
      ASSERT_TRUE(host::SetFileAttributes("C:\\readonly.ini", 1));
      if (std::string(c.name) == "denied") host::DenyProfileWrites("c:\\OLD.ini", true);
      host::UseMemoryFiles(memory);
      // Memory files read first remember whether the disk would take a write.
      Get(c.file);

      EXPECT_EQ(c.written, profile::WriteString(c.section, c.key, c.value, c.file));
      EXPECT_EQ(c.read, Get(c.file));
      if (!memory) continue;
      EXPECT_EQ(c.memory, Memory(c.file));
      EXPECT_EQ("[s]\nk=old\n", ReadFile(dir / "old.ini"));
      EXPECT_EQ("<missing>", ReadFile(dir / "new.ini"));
    }
  }
}

TEST_F(MemoryFilesTest, PathsNameFilesAsWindowsDoes) {
  host::UseMemoryFiles(true);
  ASSERT_TRUE(host::SetMemoryFile("c:\\Tallow\\.\\sub\\..\\Setup.ini", "[s]\nk=v\n"));
  EXPECT_EQ("v", Get("C:\\TALLOW\\SETUP.INI"));
  EXPECT_EQ("v", Get("C:/tallow/setup.ini"));
  ASSERT_TRUE(host::SetCurrentDirectory("C:\\WINDOWS"));
  EXPECT_EQ("v", Get("..\\tallow\\setup.ini"));

  char found[260];
  EXPECT_TRUE(files::OpenFileExist("C:\\tallow\\SETUP.ini", found, sizeof found));
  EXPECT_STREQ("C:\\tallow\\SETUP.ini", found);

  EXPECT_FALSE(host::SetMemoryFile("", "x"));
  EXPECT_FALSE(host::SetMemoryFile("C:\\dir\\", "x"));
  EXPECT_FALSE(host::SetMemoryFile(("C:\\" + std::string(300, 'n')).c_str(), "x"));
}

// More files in turn than the store keeps names of, each read and written between the others,
// and sections asked in turn: every answer is the file's and the section's own.
TEST_F(MemoryFilesTest, ManyFilesAndSectionsInTurnKeepTheirOwnEntries) {
  host::UseMemoryFiles(true);
  constexpr int kFiles = 7;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < kFiles; ++i) {
      std::string file = "C:\f" + std::to_string(i) + ".ini";
      std::string value = std::to_string(round * 10 + i);
      ASSERT_TRUE(profile::WriteString("s", "k", value.c_str(), file.c_str()));
      ASSERT_TRUE(profile::WriteString("t", "k", ("t" + value).c_str(), file.c_str()));
    }
    for (int i = kFiles - 1; i >= 0; --i) {
      std::string file = "C:\f" + std::to_string(i) + ".ini";
      std::string value = std::to_string(round * 10 + i);
      EXPECT_EQ(value, Get(file.c_str(), "s"));
      EXPECT_EQ("t" + value, Get(file.c_str(), "t"));
      EXPECT_EQ(value, Get(file.c_str(), "S"));
      EXPECT_EQ("", Get(file.c_str(), "u"));
    }
  }
}

TEST_F(MemoryFilesTest, OffAfterResetAndForgottenWhenTurnedOff) {
  EXPECT_FALSE(host::SetMemoryFile("C:\\a.ini", "[s]\nk=v\n")) << "off by default";
  host::UseMemoryFiles(true);
  ASSERT_TRUE(host::SetMemoryFile("C:\\a.ini", "[s]\nk=v\n"));
  host::UseMemoryFiles(false);
  EXPECT_EQ("", Get("C:\\a.ini"));
  host::UseMemoryFiles(true);
  EXPECT_EQ("<none>", Memory("C:\\a.ini"));

  ASSERT_TRUE(host::SetMemoryFile("C:\\a.ini", "[s]\nk=v\n"));
  host::ResetPlatform();
  host::MapDrive('C', dir_.path());
  EXPECT_FALSE(host::SetMemoryFile("C:\\b.ini", "")) << "a reset turns memory files off";
  EXPECT_EQ("", Get("C:\\a.ini"));
}

}  // namespace
