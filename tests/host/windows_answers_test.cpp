// Where running the same scripts on Windows showed the host answering otherwise: copies and
// deletions by patterns, names with trailing dots, destinations ending in a backslash, section
// names with blanks or none, and entry names with blanks. Each script runs on the disk and again
// with memory files on, and must leave what Windows leaves.
//
// Known differences from Wine, where the host follows Windows:
// - "*." matches every name under Wine; Windows matches the names without an extension.
// - An empty section name writes above the file's first section under Wine; Windows documents
//   only a null name as special, so "" names the section "[]".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host/name_pattern.h"
#include "script_fixture.h"

namespace {

// The names in a directory, sorted, as the platform's own find lists them (the disk or the
// memory tree); "<none>" when the directory cannot be searched.
std::string Listing(const std::string& directory) {
  files::FindEntry entry;
  FindHandle search = files::FindFirstEntry((directory + "\\*").c_str(), &entry);
  if (!search) return "<none>";
  std::string names;
  do {
    std::string name = entry.name;
    if (name != "." && name != "..") names += (names.empty() ? "" : " ") + name;
  } while (files::FindNextEntry(search, &entry));
  files::CloseFind(search);
  return names;
}

// "@" in a case's text stands for its own folder, C:\t<number>.
std::string InFolder(std::string text, const std::string& folder) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
    text.replace(at, 1, folder);
    at += folder.size() - 1;
  }
  return text;
}

struct ScriptCase {
  const char* name;
  const char* entries;  // the start section's entries
  int status;           // of the start section
  const char* checked;  // a directory (listed) or a file (its text), below the case's folder
  const char* expected;
};

// Every case gets its own folder, written before memory files are turned on (the memory tree
// takes what the disk holds when it is first walked).
class WindowsAnswersTest : public ScriptTest, public ::testing::WithParamInterface<bool> {
 protected:
  void RunCases(const std::vector<ScriptCase>& cases, bool listDirectory) {
    for (size_t i = 0; i < cases.size(); ++i) {
      std::string relative = "t" + std::to_string(i);
      WriteFile(relative + "/src/a.txt", "a");
      WriteFile(relative + "/src/readme", "readme");
      WriteFile(relative + "/src/page.htm", "page");
      WriteFile(relative + "/src/longname.html", "long");
      WriteFile(relative + "/script.ini",
                "[main]\n" + InFolder(cases[i].entries, "C:\\" + relative) + "\n");
    }
    host::UseMemoryFiles(GetParam());
    for (size_t i = 0; i < cases.size(); ++i) {
      const ScriptCase& c = cases[i];
      SCOPED_TRACE(c.name);
      std::string folder = "C:\\t" + std::to_string(i);
      ScriptPath = (folder + "\\script.ini").c_str();
      EXPECT_EQ(c.status, Run("main"));
      std::string checked = folder + "\\" + c.checked;
      EXPECT_EQ(c.expected, listDirectory ? Listing(checked) : ReadThroughPlatform(checked));
    }
  }
};

TEST_P(WindowsAnswersTest, CopiesAndDeletionsFindWhatWindowsFinds) {
  RunCases(
      {
          // FindFirstFileA finds nothing for "dst\", so the directory, made on the way, is
          // taken for missing, made again, and that fails.
          {"destination ending in a backslash", ":@\\src\\a.txt=@\\dst\\", 1, "dst", ""},
          {"destination without it", ":@\\src\\a.txt=@\\dst", 0, "dst", "a.txt"},
          {"\"*.\" copies the names without an extension", ":@\\src\\*.=@\\d", 0, "d", "readme"},
          {"\"*.\" deletes them", "filedel=@\\src\\*.", 0, "src", "a.txt longname.html page.htm"},
          {"\"*.*\" still takes every name", ":@\\src\\*.*=@\\d", 0, "d",
           "a.txt longname.html page.htm readme"},
          {"a trailing dot is dropped from a copied name", ":@\\src\\a.txt.=@\\d", 0, "d", "a.txt"},
          {"and from a deleted one", "filedel=@\\src\\a.txt.", 0, "src",
           "longname.html page.htm readme"},
          // Windows would also copy longname.html through its short name LONGNA~1.HTM, on a
          // volume that keeps short names; the host makes none.
          {"no short names", ":@\\src\\*.htm=@\\d", 0, "d", "page.htm"},
      },
      true);
}

TEST_P(WindowsAnswersTest, SectionAndEntryNamesAreFoundAsWindowsFindsThem) {
  RunCases(
      {
          {"blanks around a section name are dropped when writing and reading",
           "^@\\o.ini{ s }k=one\n^@\\o.ini{s  }k2=two\n^@\\r.ini{r}<^@\\o.ini{ S }k>=read", 0,
           "r.ini", "[r]\r\none=read\r\n"},
          {"and the file holds one section", "^@\\o.ini{ s }k=one\n^@\\o.ini{s\t}k2=two", 0,
           "o.ini", "[s]\r\nk=one\r\nk2=two\r\n"},
          {"an empty section name is the section \"[]\"",
           "^@\\o.ini{}k=v\n^@\\o.ini{ }k2=w\n^@\\o.ini{}<^@\\o.ini{}k>=read", 0, "o.ini",
           "[]\r\nk=v\r\nk2=w\r\nv=read\r\n"},
          {"an ini section without its section entry writes there too",
           "ini=target\n[target]\ninifile=@\\o.ini\nk=v", 0, "o.ini", "[]\r\nk=v\r\n"},
          {"blanks around an entry name are dropped when writing and reading",
           "^@\\o.ini{s} k=one\n^@\\o.ini{s}\tk=two\n^@\\r.ini{r}<^@\\o.ini{s} K >=read", 0,
           "r.ini", "[r]\r\ntwo=read\r\n"},
          {"and the section holds that entry once", "^@\\o.ini{s} k=one\n^@\\o.ini{s}  k=two", 0,
           "o.ini", "[s]\r\nk=two\r\n"},
      },
      false);
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, WindowsAnswersTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Memory") : std::string("Disk");
                         });

// Only a null section name lists the sections; "" is read from a "[]" header, not from the
// lines above the first section.
TEST(WindowsProfileTest, AnEmptySectionNameReadsTheSectionWithoutAName) {
  host::ResetPlatform();
  host_test::TempDir drive;
  host::MapDrive('C', drive.path());
  ASSERT_TRUE(host_test::WriteFile(drive / "o.ini", "above=0\n[]\nhidden=1\n[s]\nk=1\n"));
  char list[64];
  profile::GetString("", nullptr, list, sizeof list, "C:\\o.ini");
  EXPECT_EQ(std::string("hidden\0\0", 8), std::string(list, 8));
  char value[64];
  profile::GetString(" ", "hidden", value, sizeof value, "C:\\o.ini");
  EXPECT_STREQ("1", value);
  profile::GetString("", "above", value, sizeof value, "C:\\o.ini");
  EXPECT_STREQ("", value);
}

TEST(WindowsPatternTest, NamesMatchAsFindFirstFileMatchesThem) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.", "readme", true},        {"*.", "a.txt", false},
      {"*.", "a.b.c", false},        {"a*.", "ABC", true},
      {"a*.", "bc", false},          {"*.", "..", true},
      {"*.*", "readme", true},       {"*.*", "a.b.c", true},
      {"name.*", "name", true},      {"name.*", "name.x", true},
      {"name.*", "namex", false},    {"*.txt", "a.txt.txt", true},
      {"*.txt", "a.txt.bak", false}, {"*.htm", "longname.html", false},
      {"?.txt", "A.TXT", true},      {"?.txt", ".txt", false},
      {"*a*b", "xaybzb", true},      {"*a*b", "xaybz", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.matches, host::internal::MatchesPattern(c.pattern, c.name))
        << c.pattern << " " << c.name;
  }
}

// What GetFullPathName makes of a path, as Wine's answered for each; the host must make the same
// texts, since the journal and the shell keep them.
TEST(WindowsPathTest, FullPathsAreMadeAsGetFullPathNameMakesThem) {
  struct Case {
    const char* path;
    const char* full;
  } cases[] = {
      // The last name loses its trailing dots and spaces.
      {"C:\\dir\\a.txt.", "C:\\dir\\a.txt"},
      {"C:\\dir\\a.txt . .", "C:\\dir\\a.txt"},
      {"C:\\dir.\\a", "C:\\dir.\\a"},  // only the last name
      {"C:\\dir\\...", "C:\\dir"},
      {"C:\\dir\\ ", "C:\\dir"},
      {"C:\\dir\\*.", "C:\\dir\\*"},
      // A drive letter given with its root keeps its case; a final separator stays.
      {"c:\\S\\SRC\\A.TXT", "c:\\S\\SRC\\A.TXT"},
      {"c:/s/fwd.exe", "c:\\s\\fwd.exe"},
      {"c:", "C:\\"},  // the drive's current directory, spelled as the system keeps it
      {"C:\\s\\", "C:\\s\\"},
      {"C:\\s\\.\\src\\..\\src\\a.txt\\", "C:\\s\\src\\a.txt\\"},
      {"C:\\s\\..\\", "C:\\"},
      {"\\z.exe", "C:\\z.exe"},
  };
  host::ResetPlatform();
  for (const Case& c : cases) {
    char full[260];
    ASSERT_TRUE(files::FullPathName(c.path, full, sizeof full)) << c.path;
    EXPECT_STREQ(c.full, full) << c.path;
  }
}

}  // namespace
