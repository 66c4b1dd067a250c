// The names a cabinet's entry may have to be unpacked into the stub's folder.
#include "pack/entry_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Safe(const std::u16string& name) {
  return pack::IsSafeEntryName(name.data(), name.size());
}

TEST(EntryName, OrdinaryRelativeNamesAreAccepted) {
  for (const char16_t* name :
       {u"tallow.exe", u"files\\docs\\guide.txt", u"files/docs/guide.txt", u".hidden", u"a..b",
        u"console.txt", u"com10", u"lpt", u"auxiliary\\nullable", u"r\u00e9sum\u00e9"}) {
    EXPECT_TRUE(Safe(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
  }
}

TEST(EntryName, NamesLeavingTheFolderOrNamingNoFileAreRefused) {
  struct Case {
    const char* why;
    std::u16string name;
  } cases[] = {
      {"empty", u""},
      {"parent", u".."},
      {"parent first", u"..\\evil.txt"},
      {"parent inside", u"files\\..\\..\\evil.txt"},
      {"parent with slashes", u"files/../../evil.txt"},
      {"parent Windows strips to", u"...\\evil.txt"},
      {"parent with a trailing space", u".. \\evil.txt"},
      {"current folder", u".\\tallow.exe"},
      {"absolute", u"\\Windows\\evil.dll"},
      {"absolute with a slash", u"/etc/evil"},
      {"UNC", u"\\\\server\\share\\evil"},
      {"device path", u"\\\\?\\C:\\evil"},
      {"drive letter", u"C:\\evil.txt"},
      {"drive-relative", u"C:evil.txt"},
      {"stream", u"tallow.exe:payload"},
      {"empty component", u"files\\\\guide.txt"},
      {"trailing separator", u"files\\"},
      {"trailing dot", u"guide.txt."},
      {"trailing space", u"guide.txt "},
      {"wildcard", u"gu*de.txt"},
      {"question mark", u"guide?.txt"},
      {"quote", u"gu\"ide.txt"},
      {"pipe", u"a|b"},
      {"angle bracket", u"a<b"},
      {"control character", u"a\nb"},
      {"NUL inside", std::u16string(u"a\0b", 3)},
      {"console", u"CON"},
      {"device with an extension", u"nul.txt"},
      {"device in a folder", u"files\\aux"},
      {"device before spaces", u"prn  .txt"},
      {"serial port", u"com1"},
      {"printer port, upper case", u"LPT9.log"},
      {"superscript port digit", u"COM\u00b9"},
      {"console input", u"conin$"},
      {"console output", u"CONOUT$.x"},
  };
  for (const Case& c : cases) EXPECT_FALSE(Safe(c.name)) << c.why;
}

}  // namespace
