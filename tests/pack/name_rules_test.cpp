// The names a medium may hold: what Windows can create and a cabinet can carry.
#include "pack/tool/name_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(PackNameRules, WindowsNamesAreKeptAndTheOthersRefused) {
  struct Case {
    const char* name;
    bool portable;
  } cases[] = {
      {"tallow.exe", true},
      {".hidden", true},
      {"two  spaces and..dots.txt", true},
      {"com10.txt", true},
      {"lpt0", true},
      {"console.log", true},
      {"b\xc3\xa9la \xe2\x82\xac \xf0\x9f\x98\x80.txt", true},  // 2-, 3- and 4-byte UTF-8
      {"", false},
      {"con", false},
      {"CON.tar.gz", false},
      {"Con .txt", false},
      {"com1", false},
      {"LPT9.doc", false},
      {"nul.", false},
      {"name ", false},
      {"name.", false},
      {"tab\there", false},
      {"a<b", false},
      {"a>b", false},
      {"a\"b", false},
      {"a|b", false},
      {"a?b", false},
      {"a*b", false},
      {"a:b", false},
      {"a\\b", false},
      {"\xc0\xaf", false},          // an overlong form of "/"
      {"\xed\xa0\x80", false},      // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"cut\xc3", false},           // a sequence cut short at the end
      {"\xe9t\xe9", false},         // Latin-1
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(packtool::IsPortableName(c.name, &reason), c.portable) << c.name;
    EXPECT_EQ(reason.empty(), c.portable) << c.name;
  }
}

TEST(PackNameRules, NamesDifferingInAsciiCaseAreOneName) {
  EXPECT_TRUE(packtool::SameWindowsName("Setup.INI", "setup.ini"));
  EXPECT_FALSE(packtool::SameWindowsName("setup.ini", "setup.ini2"));
  EXPECT_FALSE(packtool::SameWindowsName("setup1.ini", "setup2.ini"));
}

}  // namespace
