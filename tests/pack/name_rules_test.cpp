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

TEST(PackNameRules, NamesDifferingInLetterCaseAreOneName) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Setup.INI", "setup.ini", true},
      {"\xc3\x89l\xc5\x90.txt", "\xc3\xa9L\xc5\x91.TXT", true},  // É l Ő, é L ő
      {"\xc5\xbd", "\xc5\xbe", true},                  // Ž, ž: a capital at an odd code point
      {"\xce\xa3\xce\x91", "\xcf\x83\xce\xb1", true},  // Greek capitals and small letters
      {"\xd0\x81\xd0\x96", "\xd1\x91\xd0\xb6", true},  // Cyrillic
      {"setup.ini", "setup.ini2", false},
      {"setup1.ini", "setup2.ini", false},
      {"\xc3\xa9", "e", false},         // é is not e
      {"\xc3\x97", "\xc3\xb7", false},  // multiplication and division signs are no letters
      {"\xc4\xb0", "i", false},         // capital I with a dot
  };
  for (const Case& c : cases) {
    EXPECT_EQ(packtool::SameWindowsName(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(packtool::SameWindowsName(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

}  // namespace
