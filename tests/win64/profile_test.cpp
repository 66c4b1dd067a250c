// The profile service against Wine's own profile functions and files.
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/win64/win_test_support.h"

namespace {

std::string Read(const char* section, const char* key, const std::string& file, size_t size = 256) {
  std::string buffer(size, 'x');
  profile::GetString(section, key, &buffer[0], size, file.c_str());
  return buffer.c_str();
}

// A key list as its bytes up to and including the closing double NUL.
std::string KeyList(const char* section, const std::string& file, size_t size) {
  std::string buffer(size, 'x');
  profile::GetString(section, nullptr, &buffer[0], size, file.c_str());
  size_t end = buffer.find(std::string(2, '\0'));
  return end == std::string::npos ? "<unterminated>" : buffer.substr(0, end + 2);
}

TEST(Profile, WriteCreatesFileSectionAndEntryAndReadsBackIgnoringCase) {
  TempDir dir;
  std::string file = dir.File("new.ini");
  ASSERT_TRUE(profile::WriteString("Setup", "Target", "c:\\app", file.c_str()));
  ASSERT_TRUE(profile::WriteString("Setup", "Mode", "full", file.c_str()));
  EXPECT_EQ(Read("SETUP", "target", file), "c:\\app");
  EXPECT_EQ(Read("setup", "MODE", file), "full");
  // Writing again replaces the entry instead of adding one.
  ASSERT_TRUE(profile::WriteString("setup", "TARGET", "d:\\app", file.c_str()));
  EXPECT_EQ(Read("Setup", "Target", file), "d:\\app");
  EXPECT_EQ(KeyList("Setup", file, 64), std::string("Target\0Mode\0\0", 13));
}

TEST(Profile, ValuesLoseSurroundingBlanksAndOneEnclosingPairOfQuotes) {
  TempDir dir;
  std::string file = dir.File("values.ini");
  WriteTextFile(file,
                "[v]\r\n"
                "  spaced  =   a value with blanks   \r\n"
                "double=\"quoted text\"\r\n"
                "single='single quoted'\r\n"
                "inner=\"a\" and \"b\"\r\n"
                "open=\"unclosed\r\n"
                "empty=\r\n");
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"spaced", "a value with blanks"},
      {"double", "quoted text"},
      {"single", "single quoted"},
      {"inner", "a\" and \"b"},
      {"open", "\"unclosed"},
      {"empty", ""},
      {"missing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read("v", c.key, file), c.value) << c.key;
}

TEST(Profile, LongValuesAreCutToSizeMinusOne) {
  TempDir dir;
  std::string file = dir.File("cut.ini");
  WriteTextFile(file, "[s]\r\nk=abcdefghij\r\n");
  EXPECT_EQ(Read("s", "k", file, 5), "abcd");
  EXPECT_EQ(Read("s", "k", file, 11), "abcdefghij");
  EXPECT_EQ(Read("s", "k", file, 1), "");
}

TEST(Profile, KeyListKeepsFileOrderAndDuplicatesAndIsCutWithTwoNuls) {
  TempDir dir;
  std::string file = dir.File("keys.ini");
  WriteTextFile(file, "[list]\r\nalpha=1\r\nbeta=2\r\nalpha=3\r\ngamma=4\r\n[other]\r\nx=1\r\n");
  EXPECT_EQ(KeyList("LIST", file, 64), std::string("alpha\0beta\0alpha\0gamma\0\0", 24));
  // A list that does not fit is cut and still ends in two NULs inside the buffer.
  struct Cut {
    size_t size;
    std::string list;
  } cuts[] = {
      {10, std::string("alpha\0be\0\0", 10)},
      {12, std::string("alpha\0beta\0\0", 12)},
      {7, std::string("alpha\0\0", 7)},
      {2, std::string(2, '\0')},
  };
  for (const Cut& cut : cuts) EXPECT_EQ(KeyList("list", file, cut.size), cut.list) << cut.size;
  // Missing section, empty section name and missing file all give the empty list.
  EXPECT_EQ(KeyList("nothere", file, 64), std::string(2, '\0'));
  EXPECT_EQ(KeyList("", file, 64), std::string(2, '\0'));
  EXPECT_EQ(KeyList("list", dir.File("absent.ini"), 64), std::string(2, '\0'));
}

TEST(Profile, FileNameWithoutDirectoryNamesTheWindowsDirectory) {
  std::string name = UniqueName("tallowtest_") + ".ini";
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string full = std::string(windows) + "\\" + name;
  ASSERT_TRUE(profile::WriteString("s", "k", "in windir", name.c_str()));
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, name.c_str());  // flush the cache
  EXPECT_TRUE(FileExists(full));
  EXPECT_EQ(Read("s", "k", full), "in windir");
  DeleteFileA(full.c_str());
}

TEST(Profile, SystemProfileIsWinIni) {
  std::string section = UniqueName("TallowTest");
  ASSERT_TRUE(profile::WriteSystemString(section.c_str(), "Key", "system value"));
  char value[64];
  profile::GetSystemString(section.c_str(), "KEY", value, sizeof(value));
  EXPECT_STREQ(value, "system value");
  EXPECT_EQ(Read(section.c_str(), "key", "win.ini"), "system value");
  profile::GetSystemString(section.c_str(), "Key", value, 7);
  EXPECT_STREQ(value, "system");
  profile::GetSystemString(section.c_str(), "absent", value, sizeof(value));
  EXPECT_STREQ(value, "");
  WriteProfileStringA(section.c_str(), nullptr, nullptr);
  profile::GetSystemString(section.c_str(), "Key", value, sizeof(value));
  EXPECT_STREQ(value, "");
}

TEST(Profile, WriteFailsWhenTheFileCannotBeCreated) {
  TempDir dir;
  std::string file = dir.File("no such dir\\x.ini");
  EXPECT_FALSE(profile::WriteString("s", "k", "v", file.c_str()));
}

}  // namespace
