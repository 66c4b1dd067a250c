// The profile service's contract, the same on the host and on Windows: how values and key lists
// are read and cut, how writes change a file, and which writes fail.
#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "tests/contract/contract_fixture.h"

namespace {

using contract::ReadBytes;
using contract::WriteBytes;

// Windows' MAX_PATH: a file path must be shorter.
constexpr size_t kMaxPath = 260;

// The lines of a text that are not empty, without their line ends.
std::string Lines(const std::string& text) {
  std::string lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines += line + "\n";
    start = end + 1;
  }
  return lines;
}

class ProfileContract : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    file_ = scratch_.File("test.ini");
  }

  // The value of section/key as GetString gives it, into a buffer of `size` bytes.
  std::string Get(const char* section, const char* key, size_t size = 256) {
    return Get(section, key, file_, size);
  }
  std::string Get(const char* section, const char* key, const std::string& file,
                  size_t size = 256) {
    std::string buffer(size, '#');
    profile::GetString(section, key, &buffer[0], size, file.c_str());
    return buffer.c_str();
  }
  // A key list as its bytes up to and including the first two NULs in a row, checked to lie
  // within `size` bytes of a buffer whose bytes after those stay untouched.
  std::string KeyList(const char* section, size_t size) {
    const size_t guard = 8;
    std::string buffer(size + guard, '#');
    profile::GetString(section, nullptr, &buffer[0], size, file_.c_str());
    EXPECT_EQ(std::string(guard, '#'), buffer.substr(size)) << "wrote past the buffer";
    size_t end = buffer.find(std::string(2, '\0'));
    if (end == std::string::npos || end + 2 > size) return "<unterminated>";
    return buffer.substr(0, end + 2);
  }

  contract::Scratch scratch_;
  std::string file_;
};

TEST_F(ProfileContract, ValueRulesTrimBlanksAndOnePairOfQuotes) {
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
      ASSERT_TRUE(WriteBytes(file_, std::string("[s]") + newline + c.line + newline));
      EXPECT_EQ(c.expected, Get("s", "k")) << c.line;
    }
  }
}

TEST_F(ProfileContract, SectionsAndKeysCompareWithoutCase) {
  ASSERT_TRUE(
      WriteBytes(file_,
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

TEST_F(ProfileContract, MissingFileOrSectionOrKeyGivesEmptyText) {
  ASSERT_TRUE(WriteBytes(file_, "[s]\nk=v\n"));
  EXPECT_EQ("", Get("s", "k", scratch_.File("absent.ini")));
  EXPECT_EQ("", Get("s", "k", scratch_.File("no-such-dir\\absent.ini")));
  EXPECT_EQ("", Get("t", "k"));
  EXPECT_EQ("", Get("s", "x"));
}

TEST_F(ProfileContract, ValueIsCutToSizeMinusOneAndTerminated) {
  ASSERT_TRUE(WriteBytes(file_, "[s]\nk=abcdef\n"));
  struct Case {
    size_t size;
    const char* expected;
  } cases[] = {{1, ""},      {2, "a"},      {3, "ab"},      {4, "abc"},
               {6, "abcde"}, {7, "abcdef"}, {100, "abcdef"}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, Get("s", "k", c.size)) << c.size;
}

TEST_F(ProfileContract, KeyListIsInFileOrderWithDuplicatesAndSkipsOtherLines) {
  ASSERT_TRUE(WriteBytes(file_,
                         "top=ignored\n[s]\nalpha=1\n; comment=x\nbeta = 2\nline without equals\n"
                         "  ALPHA=3\n=no key\n\ngamma=\n[t]\ndelta=4\n"));
  // The entry without a key is listed by its empty name, which ends the list for a reader
  // that stops at the first empty name; the line without "=" is no entry.
  EXPECT_EQ(std::string("alpha\0beta\0ALPHA\0\0", 18), KeyList("s", 2048));
  EXPECT_EQ("no key", Get("s", ""));
  EXPECT_EQ("", Get("s", "line without equals"));
  EXPECT_EQ(std::string("delta\0\0", 7), KeyList("T", 2048));
}

TEST_F(ProfileContract, KeyListThatDoesNotFitIsCutAndEndsInTwoNuls) {
  ASSERT_TRUE(WriteBytes(file_, "[s]\nalpha=1\nbeta=2\n"));
  struct Case {
    size_t size;
    std::string expected;
  } cases[] = {
      {2, std::string("\0\0", 2)},
      {3, std::string("a\0\0", 3)},
      {6, std::string("alph\0\0", 6)},
      {7, std::string("alpha\0\0", 7)},
      {8, std::string("alpha\0\0", 7)},
      {10, std::string("alpha\0be\0\0", 10)},
      {11, std::string("alpha\0bet\0\0", 11)},
      {12, std::string("alpha\0beta\0\0", 12)},
      {13, std::string("alpha\0beta\0\0", 12)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, KeyList("s", c.size)) << "size " << c.size;

  // A buffer of one byte holds an empty text, and nothing is written after it.
  char one[2] = {'#', '#'};
  profile::GetString("s", nullptr, one, 1, file_.c_str());
  EXPECT_EQ('\0', one[0]);
  EXPECT_EQ('#', one[1]);
}

// An empty section name is not part of the contract: Windows documents it as a name like any
// other, the section "[]", and the host follows that, where Wine reads above the first section
// (host/windows_answers_test.cpp).
TEST_F(ProfileContract, MissingOrEmptySectionOrFileGivesEmptyList) {
  ASSERT_TRUE(WriteBytes(file_, "[]\nhidden=1\n[s]\nk=1\n[empty]\n"));
  for (const char* section : {"missing", "empty"}) {
    EXPECT_EQ(std::string("\0\0", 2), KeyList(section, 2)) << section;
    EXPECT_EQ(std::string("\0\0", 2), KeyList(section, 2048)) << section;
  }
  file_ = scratch_.File("absent.ini");
  EXPECT_EQ(std::string("\0\0", 2), KeyList("s", 64));
}

TEST_F(ProfileContract, WriteCreatesFileSectionAndEntryAndReplacesIgnoringCase) {
  ASSERT_TRUE(profile::WriteString("Setup", "Target", "c:\\app", file_.c_str()));
  ASSERT_TRUE(profile::WriteString("Setup", "Mode", "full", file_.c_str()));
  EXPECT_EQ("c:\\app", Get("SETUP", "target"));
  EXPECT_EQ("full", Get("setup", "MODE"));
  ASSERT_TRUE(profile::WriteString("setup", "TARGET", "d:\\app", file_.c_str()));
  EXPECT_EQ("d:\\app", Get("Setup", "Target"));
  EXPECT_EQ(std::string("Target\0Mode\0\0", 13), KeyList("Setup", 64));
  EXPECT_EQ("[Setup]\r\nTarget=d:\\app\r\nMode=full\r\n", ReadBytes(file_));
}

TEST_F(ProfileContract, WritesChangeOnlyTheLinesTheyTouch) {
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
      {"deleting the only section leaves no line", "[a]\r\nx=1\r\n", "a", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    contract::RemoveFile(file_);
    if (c.before) {
      ASSERT_TRUE(WriteBytes(file_, c.before));
    }
    EXPECT_TRUE(profile::WriteString(c.section, c.key, c.value, file_.c_str())) << c.name;
    if (contract::KeepsLineLayout()) {
      EXPECT_EQ(c.after, ReadBytes(file_)) << c.name;
    } else {
      EXPECT_EQ(Lines(c.after), Lines(ReadBytes(file_))) << c.name;
    }
    if (c.key) {
      EXPECT_EQ(c.value ? c.value : "", Get(c.section, c.key)) << c.name;
    }
  }
  EXPECT_EQ("test.ini;", contract::ListDirectory(scratch_.path())) << "a temporary file is left";
}

TEST_F(ProfileContract, FileNameWithoutDirectoryNamesTheWindowsDirectory) {
  std::string name = contract::UniqueName("tallowtest_") + ".ini";
  std::string full = contract::WindowsDirectory() + "\\" + name;
  ASSERT_TRUE(profile::WriteString("s", "k", "in windir", name.c_str()));
  EXPECT_EQ("[s]\r\nk=in windir\r\n", ReadBytes(full));
  EXPECT_EQ("in windir", Get("s", "k", full));
  EXPECT_EQ("in windir", Get("S", "K", name));
  contract::RemoveFile(full);
}

TEST_F(ProfileContract, SystemProfileIsWinIni) {
  std::string section = contract::UniqueName("TallowTest");
  ASSERT_TRUE(profile::WriteSystemString(section.c_str(), "Key", "system value"));
  char value[64];
  profile::GetSystemString(section.c_str(), "KEY", value, sizeof value);
  EXPECT_STREQ("system value", value);
  EXPECT_EQ("system value", Get(section.c_str(), "key", "win.ini"));
  EXPECT_EQ("system value",
            Get(section.c_str(), "key", contract::WindowsDirectory() + "\\WIN.INI"));
  profile::GetSystemString(section.c_str(), "Key", value, 7);
  EXPECT_STREQ("system", value);
  profile::GetSystemString(section.c_str(), "absent", value, sizeof value);
  EXPECT_STREQ("", value);
  ASSERT_TRUE(profile::WriteSystemString(section.c_str(), nullptr, nullptr));
  profile::GetSystemString(section.c_str(), "Key", value, sizeof value);
  EXPECT_STREQ("", value);
}

TEST_F(ProfileContract, WriteFailsWhereNoFileCanBeWritten) {
  ASSERT_TRUE(contract::MakeDirectory(scratch_.File("folder.ini")));
  const std::string overlong = scratch_.File(std::string(kMaxPath, 'n') + ".ini");
  std::string justFits = scratch_.File("");
  justFits += std::string(kMaxPath - 1 - justFits.size() - 4, 'f') + ".ini";
  ASSERT_EQ(kMaxPath - 1, justFits.size());
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"missing directory", scratch_.File("no such dir\\x.ini")},
      {"directory in the file's place", scratch_.File("folder.ini")},
      {"path of MAX_PATH characters", justFits + "x"},
      {"path far over MAX_PATH", overlong},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(profile::WriteString("s", "k", "v", c.file.c_str())) << c.name;
    EXPECT_EQ("", Get("s", "k", c.file)) << c.name;
  }
  EXPECT_EQ("folder.ini;", contract::ListDirectory(scratch_.path()));
  EXPECT_EQ("", contract::ListDirectory(scratch_.File("folder.ini")));

  // One character less fits.
  EXPECT_TRUE(profile::WriteString("s", "k", "v", justFits.c_str()));
  EXPECT_EQ("v", Get("s", "k", justFits));
}

TEST_F(ProfileContract, HostileFilesReadWithoutHarm) {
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
    ASSERT_TRUE(WriteBytes(file_, c.content));
    for (size_t size : {2, 5, 256, 2048}) {
      std::string list = KeyList("s", size);
      ASSERT_GE(list.size(), 2u) << c.name;
      EXPECT_EQ(std::string(2, '\0'), list.substr(list.size() - 2)) << c.name;
      EXPECT_LE(Get("s", "k", size).size(), size - 1) << c.name;
    }
  }
  ASSERT_TRUE(WriteBytes(file_, cases[2].content));
  EXPECT_EQ(std::string("a\0k\0\0", 5), KeyList("s", 64));
  EXPECT_EQ("ab", Get("s", "k"));
  ASSERT_TRUE(WriteBytes(file_, cases[5].content));
  EXPECT_EQ("w", Get("s", "k"));
  ASSERT_TRUE(WriteBytes(file_, cases[3].content));
  EXPECT_EQ(std::string(255, 'x'), Get("s", "k"));
}

}  // namespace
