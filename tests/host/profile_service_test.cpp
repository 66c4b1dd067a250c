// The profile service on real INI files: reading rules, key lists, writes that keep the rest of
// the file, refusals that leave the file alone, and the parsed-file cache.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/host/host_platform.h"
#include "platform/profile.h"
#include "tests/host/host_test_files.h"

namespace {

using host_test::ListDir;
using host_test::MakeDir;
using host_test::ReadFile;
using host_test::TempDir;
using host_test::WriteFile;

class ProfileServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetPlatform();
    ASSERT_FALSE(dir_.path().empty());
    host::MapDrive('C', dir_.path());
    ASSERT_TRUE(MakeDir(dir_ / "WINDOWS"));
    file_ = dir_ / "test.ini";
  }

  // The value of section/key as GetString gives it, into a buffer of `size` bytes.
  std::string Get(const char* section, const char* key, size_t size = 256) {
    return Get(section, key, file_.c_str(), size);
  }
  std::string Get(const char* section, const char* key, const char* file, size_t size = 256) {
    std::string buffer(size, '#');
    profile::GetString(section, key, &buffer[0], size, file);
    return buffer.c_str();
  }
  // The raw bytes a key-list read leaves: everything up to and including the closing NULs,
  // checked to lie within `size` bytes of a buffer whose other bytes stay untouched.
  std::string KeyList(const char* section, size_t size) {
    const size_t guard = 8;
    std::string buffer(size + guard, '#');
    profile::GetString(section, nullptr, &buffer[0], size, file_.c_str());
    EXPECT_EQ(std::string(guard, '#'), buffer.substr(size)) << "wrote past the buffer";
    size_t end = buffer.find('#');
    return buffer.substr(0, end == std::string::npos ? size : std::min(end, size));
  }

  TempDir dir_;
  std::string file_;
};

TEST_F(ProfileServiceTest, ValueRulesTrimBlanksAndOnePairOfQuotes) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"k=v", "v"},
      {"  k  =  v  ", "v"},
      {"\tk\t=\t v w \t", "v w"},
      {"k=\"quoted value\"", "quoted value"},
      {"k='single'", "single"},
      {"k=\"  inner blanks  \"", "  inner blanks  "},
      {"k=  \"quoted after blanks\"  ", "quoted after blanks"},
      {"k=\"mismatched'", "\"mismatched'"},
      {"k=\"only leading", "\"only leading"},
      {"k=only trailing\"", "only trailing\""},
      {"k=\"a\" and \"b\"", "a\" and \"b"},
      {"k=\"\"\"", "\""},
      {"k=\"\"", ""},
      {"k=\"", "\""},
      {"k=''x''", "'x'"},
      {"k=a=b", "a=b"},
      {"k=", ""},
      {"k=   ", ""},
  };
  for (const Case& c : cases) {
    for (const char* newline : {"\r\n", "\n"}) {
      ASSERT_TRUE(WriteFile(file_, std::string("[s]") + newline + c.line + newline));
      EXPECT_EQ(c.expected, Get("s", "k")) << c.line;
    }
  }
}

TEST_F(ProfileServiceTest, SectionsAndKeysCompareWithoutCase) {
  ASSERT_TRUE(WriteFile(file_,
                        "[Main]\r\nSetup=one\r\nsetup=two\r\n  [ Other Section ]  \r\nKey=three\r\n"
                        "[MAIN]\r\nSetup=four\r\n"));
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Main", "Setup", "one"},
      {"MAIN", "SETUP", "one"},
      {"main", "setup", "one"},
      {"other section", "KEY", "three"},  // blanks inside the brackets are not part of the name
      {"Other", "Key", ""},
      {"Main", "Missing", ""},
      {"Missing", "Setup", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, Get(c.section, c.key)) << c.section << "/" << c.key;
  }
}

TEST_F(ProfileServiceTest, MissingFileOrSectionOrKeyGivesEmptyText) {
  ASSERT_TRUE(WriteFile(file_, "[s]\nk=v\n"));
  EXPECT_EQ("", Get("s", "k", (dir_ / "absent.ini").c_str()));
  EXPECT_EQ("", Get("s", "k", (dir_ / "no-such-dir/absent.ini").c_str()));
  EXPECT_EQ("", Get("t", "k"));
  EXPECT_EQ("", Get("s", "x"));
  EXPECT_EQ("", Get("s", "k", ""));
}

TEST_F(ProfileServiceTest, ValueIsCutToSizeMinusOneAndTerminated) {
  ASSERT_TRUE(WriteFile(file_, "[s]\nk=abcdef\n"));
  const char* expected[] = {"", "a", "ab", "abc", "abcde", "abcdef", "abcdef"};
  const size_t sizes[] = {1, 2, 3, 4, 6, 7, 100};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(expected[i], Get("s", "k", sizes[i]));

  char untouched[4] = "xyz";
  profile::GetString("s", "k", untouched, 0, file_.c_str());
  EXPECT_STREQ("xyz", untouched);
}

TEST_F(ProfileServiceTest, KeyListIsInFileOrderWithDuplicatesAndSkipsOtherLines) {
  ASSERT_TRUE(WriteFile(file_,
                        "top=ignored\n[s]\nalpha=1\n; comment=x\nbeta = 2\nline without equals\n"
                        "  ALPHA=3\n=no key\n\ngamma=\n[t]\ndelta=4\n"));
  EXPECT_EQ(std::string("alpha\0beta\0ALPHA\0gamma\0\0", 24), KeyList("s", 2048));
  EXPECT_EQ(std::string("delta\0\0", 7), KeyList("T", 2048));
}

TEST_F(ProfileServiceTest, KeyListThatDoesNotFitIsCutAndEndsInTwoNuls) {
  ASSERT_TRUE(WriteFile(file_, "[s]\nalpha=1\nbeta=2\n"));
  struct Case {
    size_t size;
    std::string expected;
  } cases[] = {
      {1, std::string("\0", 1)},
      {2, std::string("\0\0", 2)},
      {3, std::string("a\0\0", 3)},
      {6, std::string("alph\0\0", 6)},
      {7, std::string("alpha\0\0", 7)},
      {8, std::string("alpha\0\0\0", 8)},
      {10, std::string("alpha\0be\0\0", 10)},
      {11, std::string("alpha\0bet\0\0", 11)},
      {12, std::string("alpha\0beta\0\0", 12)},
      {13, std::string("alpha\0beta\0\0", 12)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, KeyList("s", c.size)) << "size " << c.size;
}

TEST_F(ProfileServiceTest, MissingOrEmptySectionNameGivesEmptyList) {
  ASSERT_TRUE(WriteFile(file_, "[]\nhidden=1\n[s]\nk=1\n[empty]\n"));
  for (const char* section : {"", "missing", "empty"}) {
    EXPECT_EQ(std::string("\0", 1), KeyList(section, 1)) << section;
    EXPECT_EQ(std::string("\0\0", 2), KeyList(section, 2)) << section;
    EXPECT_EQ(std::string("\0\0", 2), KeyList(section, 2048)) << section;
  }
}

TEST_F(ProfileServiceTest, BareFileNameNamesFileInWindowsDirectory) {
  ASSERT_TRUE(WriteFile(dir_ / "WINDOWS/app.ini", "[s]\nk=from windows\n"));
  EXPECT_EQ("from windows", Get("s", "k", "app.ini"));
  EXPECT_EQ("from windows", Get("s", "k", "c:\\windows\\APP.INI"));

  EXPECT_TRUE(profile::WriteString("s", "k", "v", "new.ini"));
  EXPECT_EQ("[s]\r\nk=v\r\n", ReadFile(dir_ / "WINDOWS/new.ini"));

  ASSERT_TRUE(MakeDir(dir_ / "other"));
  host::MapDrive('D', dir_ / "other");
  host::SetWindowsDirectory("D:\\");
  EXPECT_TRUE(profile::WriteString("s", "k", "moved", "new.ini"));
  EXPECT_EQ("[s]\r\nk=moved\r\n", ReadFile(dir_ / "other/new.ini"));
}

TEST_F(ProfileServiceTest, SystemProfileIsWinIniInWindowsDirectory) {
  EXPECT_TRUE(profile::WriteSystemString("Desktop", "Wallpaper", "tiles.bmp"));
  EXPECT_EQ("[Desktop]\r\nWallpaper=tiles.bmp\r\n", ReadFile(dir_ / "WINDOWS/WIN.INI"));
  char buffer[64];
  profile::GetSystemString("desktop", "WALLPAPER", buffer, sizeof buffer);
  EXPECT_STREQ("tiles.bmp", buffer);
}

TEST_F(ProfileServiceTest, WritesChangeOnlyTheLinesTheyTouch) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {"new file", nullptr, "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"empty file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"replace in place", "; top\r\n[s]\r\na=1\r\n; note\r\n  k = old  \r\nz=9\r\n", "s", "k",
       "new", "; top\r\n[s]\r\na=1\r\n; note\r\nk=new\r\nz=9\r\n"},
      {"first duplicate only", "[s]\nk=1\nk=2\n", "s", "k", "X", "[s]\nk=X\nk=2\n"},
      {"file keeps its spelling", "[Sec]\nKey=1\n", "SEC", "key", "2", "[Sec]\nKey=2\n"},
      {"key at end of its section", "[a]\nx=1\n; last\n\n[b]\ny=2\n", "a", "z", "3",
       "[a]\nx=1\n; last\nz=3\n\n[b]\ny=2\n"},
      {"key into last section without final break", "[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
      {"key into empty section", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
      {"missing section at end", "[a]\nx=1\n", "b", "y", "2", "[a]\nx=1\n[b]\ny=2\n"},
      {"missing section, no final break", "[a]\r\nx=1", "b", "y", "2",
       "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
      {"stray lines kept", "junk\n[s]\nno equals\nk=1\n", "s", "k", "2",
       "junk\n[s]\nno equals\nk=2\n"},
      {"null value deletes entry", "[s]\nk=1\nj=2\n", "s", "k", nullptr, "[s]\nj=2\n"},
      {"null key deletes section", "[a]\nx=1\n[b]\ny=2\n", "a", nullptr, nullptr, "[b]\ny=2\n"},
      {"deleting nothing", "[a]\nx=1\n", "a", "missing", nullptr, "[a]\nx=1\n"},
  };
  for (const Case& c : cases) {
    unlink(file_.c_str());
    if (c.before) {
      ASSERT_TRUE(WriteFile(file_, c.before));
    }
    EXPECT_TRUE(profile::WriteString(c.section, c.key, c.value, file_.c_str())) << c.name;
    EXPECT_EQ(c.after, ReadFile(file_)) << c.name;
    if (c.key) {
      EXPECT_EQ(c.value ? c.value : "", Get(c.section, c.key)) << c.name;
    }
  }
  EXPECT_EQ((std::vector<std::string>{"WINDOWS", "test.ini"}), ListDir(dir_.path()));
}

TEST_F(ProfileServiceTest, RefusedWriteLeavesFileExactlyAsItWas) {
  struct Case {
    const char* name;
    std::string file;                                // host path written to
    bool exists;                                     // an INI file is there beforehand
    std::function<void(const std::string&)> refuse;  // sets up the refusal
  } cases[] = {
      {"denied", file_, true,
       [](const std::string& path) { host::DenyProfileWrites(path.c_str(), true); }},
      {"denied by Windows path", dir_ / "WINDOWS/app.ini", true,
       [](const std::string&) { host::DenyProfileWrites("C:\\Windows\\App.ini", true); }},
      {"directory in its place", dir_ / "place.ini", false,
       [](const std::string& path) { ASSERT_TRUE(MakeDir(path)); }},
      {"directory missing", dir_ / "missing/sub.ini", false, [](const std::string&) {}},
  };
  for (const Case& c : cases) {
    host::ResetPlatform();
    host::MapDrive('C', dir_.path());
    if (c.exists) {
      ASSERT_TRUE(WriteFile(c.file, "; keep me\r\n[s]\r\nk=old\r\n"));
    }
    c.refuse(c.file);
    std::string before = ReadFile(c.file);
    EXPECT_FALSE(profile::WriteString("s", "k", "new", c.file.c_str())) << c.name;
    EXPECT_FALSE(profile::WriteString("t", "k", "new", c.file.c_str())) << c.name;
    EXPECT_EQ(before, ReadFile(c.file)) << c.name;
    if (c.exists) {
      EXPECT_EQ("old", Get("s", "k", c.file.c_str())) << c.name;
    }
  }
  // No temporary file was left behind anywhere.
  EXPECT_EQ((std::vector<std::string>{"WINDOWS", "place.ini", "test.ini"}), ListDir(dir_.path()));
  EXPECT_EQ(std::vector<std::string>{"app.ini"}, ListDir(dir_ / "WINDOWS"));
  EXPECT_TRUE(ListDir(dir_ / "place.ini").empty());

  // Lifting the refusal makes the file writable again.
  host::DenyProfileWrites(file_.c_str(), true);
  EXPECT_FALSE(profile::WriteString("s", "k", "refused", file_.c_str()));
  host::DenyProfileWrites(file_.c_str(), false);
  EXPECT_TRUE(profile::WriteString("s", "k", "allowed", file_.c_str()));
  EXPECT_EQ("allowed", Get("s", "k"));
}

TEST_F(ProfileServiceTest, UnmappedDriveCannotBeWritten) {
  EXPECT_FALSE(profile::WriteString("s", "k", "v", "Q:\\app.ini"));
  EXPECT_EQ("", Get("s", "k", "Q:\\app.ini"));
}

TEST_F(ProfileServiceTest, WriteKeepsFilePermissions) {
  ASSERT_TRUE(WriteFile(file_, "[s]\nk=1\n"));
  ASSERT_EQ(0, chmod(file_.c_str(), 0640));
  EXPECT_TRUE(profile::WriteString("s", "k", "2", file_.c_str()));
  struct stat info;
  ASSERT_EQ(0, stat(file_.c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 07777);
}

TEST_F(ProfileServiceTest, ChangesOnDiskBehindTheCacheAreSeen) {
  ASSERT_TRUE(WriteFile(file_, "[s]\nk=one\n"));
  EXPECT_EQ("one", Get("s", "k"));

  // Another size.
  ASSERT_TRUE(WriteFile(file_, "[s]\nk=three\n"));
  EXPECT_EQ("three", Get("s", "k"));

  // Same size, rewritten in place; only the modification time tells.
  struct stat before;
  ASSERT_EQ(0, stat(file_.c_str(), &before));
  ASSERT_TRUE(WriteFile(file_, "[s]\nk=seven\n"));
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(0, utimensat(AT_FDCWD, file_.c_str(), times, 0));
  EXPECT_EQ("seven", Get("s", "k"));

  // Same size and times, but another file renamed into its place.
  ASSERT_EQ(0, stat(file_.c_str(), &before));
  std::string other = dir_ / "other.ini";
  ASSERT_TRUE(WriteFile(other, "[s]\nk=eight\n"));
  struct timespec same[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(0, utimensat(AT_FDCWD, other.c_str(), same, 0));
  ASSERT_EQ(0, rename(other.c_str(), file_.c_str()));
  EXPECT_EQ("eight", Get("s", "k"));

  // Our own write is seen at once, and so is the file's removal.
  EXPECT_TRUE(profile::WriteString("s", "k", "nine", file_.c_str()));
  EXPECT_EQ("nine", Get("s", "k"));
  ASSERT_EQ(0, unlink(file_.c_str()));
  EXPECT_EQ("", Get("s", "k"));
}

TEST_F(ProfileServiceTest, BinaryAndHostileFilesReadWithoutHarm) {
  std::string binary;
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245 + 12345;
    const char alphabet[] = {'\0', '[', ']', '=', '\n', '\r', ';', '"', 'a', 'b', ' ', '\xff'};
    binary += alphabet[(seed >> 16) % sizeof alphabet];
  }
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"random bytes", binary},
      {"only NULs", std::string(100000, '\0')},
      {"NUL inside key and value", std::string("[s]\na\0b=1\nk=ab\0cd\n", 18)},
      {"megabyte line", "[s]\nk=" + std::string(4 << 20, 'x') + "\n"},
      {"megabyte section name", "[" + std::string(2 << 20, 's') + "]\nk=v\n"},
      {"unclosed bracket", "[s\nk=v\n[s]\nk=w\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFile(file_, c.content));
    for (size_t size : {1, 2, 5, 256, 2048}) {
      std::string list = KeyList("s", size);
      ASSERT_FALSE(list.empty()) << c.name;
      EXPECT_EQ('\0', list.back()) << c.name;
      if (size >= 2) {
        EXPECT_EQ('\0', list[list.size() - 2]) << c.name;
      }
      EXPECT_LE(Get("s", "k", size).size(), size - 1) << c.name;
    }
  }
  ASSERT_TRUE(WriteFile(file_, cases[2].content));
  EXPECT_EQ(std::string("a\0k\0\0", 5), KeyList("s", 64));
  EXPECT_EQ("ab", Get("s", "k"));
  ASSERT_TRUE(WriteFile(file_, cases[5].content));
  EXPECT_EQ("w", Get("s", "k"));

  // A write into a binary file keeps every byte it does not touch.
  ASSERT_TRUE(WriteFile(file_, binary));
  EXPECT_TRUE(profile::WriteString("new section", "k", "v", file_.c_str()));
  EXPECT_EQ(binary, ReadFile(file_).substr(0, binary.size()));
  EXPECT_EQ("v", Get("new section", "k"));
}

TEST_F(ProfileServiceTest, FifoInPlaceOfFileDoesNotHang) {
  ASSERT_EQ(0, mkfifo(file_.c_str(), 0644));
  EXPECT_EQ("", Get("s", "k"));
  EXPECT_FALSE(profile::WriteString("s", "k", "v", file_.c_str()));
}

// Reading a big script entry by entry must stay fast: the figures are printed, not asserted.
TEST_F(ProfileServiceTest, BigScriptReadEntryByEntry) {
  const int kEntries = 10000;
  const int kSections = 100000;
  std::string script = "[main]\n";
  for (int i = 0; i < kEntries; ++i) {
    script += "entry" + std::to_string(i) + "=value" + std::to_string(i) + "\n";
  }
  for (int i = 0; i < kSections; ++i)
    script += "[section" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  ASSERT_TRUE(WriteFile(file_, script));

  auto start = std::chrono::steady_clock::now();
  int mismatches = 0;
  for (int i = 0; i < kEntries; ++i) {
    std::string key = "entry" + std::to_string(i);
    if (Get("main", key.c_str()) != "value" + std::to_string(i)) ++mismatches;
  }
  for (int i = 0; i < kSections; i += 7) {
    std::string section = "SECTION" + std::to_string(i);
    if (Get(section.c_str(), "k") != std::to_string(i)) ++mismatches;
  }
  auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(0, mismatches);
  printf("[ figures  ] %d entries and %d section look-ups read in %.3f s\n", kEntries,
         kSections / 7 + 1, elapsed);
}

}  // namespace
