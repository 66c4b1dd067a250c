// The OpenFile search, DOS-style find-first and appending, on files under a temporary directory.
#include "platform/files.h"

#include <ctype.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/file_replace.h"
#include "tests/win64/win_test_support.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// The full path OpenFile reports names the file the same way GetFullPathName does.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return Lower(full);
}

TEST(OpenFileExist, FindsFilesByFullPathAndByNameInTheCurrentDirectory) {
  TempDir dir;
  std::string file = dir.File("script.ini");
  WriteTextFile(file, "[main]\r\n");
  char found[sys::kOpenFilePath];
  ASSERT_TRUE(files::OpenFileExist(file.c_str(), found, sizeof(found)));
  EXPECT_EQ(Lower(found), FullPath(file));

  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(dir.path().c_str());
  bool byName = files::OpenFileExist("SCRIPT.INI", found, sizeof(found));
  SetCurrentDirectoryA(previous);
  ASSERT_TRUE(byName);
  EXPECT_EQ(Lower(found), FullPath(file));

  EXPECT_FALSE(files::OpenFileExist(dir.File("absent.ini").c_str(), found, sizeof(found)));
  EXPECT_STREQ(found, "");
}

TEST(OpenFileExist, FindsPathsOfUpTo127Characters) {
  TempDir dir;
  std::string prefix = FullPath(dir.path()) + "\\";
  ASSERT_LT(prefix.size(), 100u);
  // OpenFile reports 127 characters at most: a path that long is found, a longer one is not.
  struct Case {
    size_t length;
    bool found;
  } cases[] = {{126, true}, {127, true}, {128, false}, {200, false}};
  for (const Case& c : cases) {
    std::string file = prefix + std::string(c.length - prefix.size(), 'n');
    WriteTextFile(file, "x");
    ASSERT_TRUE(FileExists(file));
    char found[sys::kOpenFilePath] = "junk";
    EXPECT_EQ(files::OpenFileExist(file.c_str(), found, sizeof(found)), c.found) << c.length;
    EXPECT_EQ(Lower(found), c.found ? file : "") << c.length;
  }
}

TEST(FindFirstWithAttributes, EntriesMatchOnlyWhenTheMaskAdmitsThem) {
  TempDir dir;
  std::string plain = dir.File("plain.txt"), readOnly = dir.File("readonly.txt");
  std::string hidden = dir.File("hidden.txt"), system = dir.File("system.txt");
  std::string subdir = dir.File("FONTS");
  for (const std::string& file : {plain, readOnly, hidden, system}) WriteTextFile(file, "x");
  CreateDirectoryA(subdir.c_str(), nullptr);
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(system.c_str(), FILE_ATTRIBUTE_SYSTEM);
  ASSERT_TRUE(GetFileAttributesA(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(GetFileAttributesA(system.c_str()) & FILE_ATTRIBUTE_SYSTEM);

  struct Case {
    std::string path;
    unsigned mask;
    bool found;
  } cases[] = {
      {plain, 0, true},
      {readOnly, 0, true},
      {hidden, 0, false},
      {hidden, 2, true},
      {system, 2, false},
      {system, 4, true},
      {subdir, 0, false},
      {subdir, 16, true},
      {subdir, 23, true},
      {dir.File("fonts"), 16, true},
      {dir.File("absent"), 23, false},
      // A pattern matches when any entry is admitted.
      {dir.File("h*.txt"), 0, false},
      {dir.File("*.txt"), 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files::FindFirstWithAttributes(c.path.c_str(), c.mask), c.found)
        << c.path << " mask " << c.mask;
  }
}

TEST(AppendToFile, CreatesTheFileThenAppends) {
  TempDir dir;
  std::string file = dir.File("log.txt");
  files::AppendToFile(file.c_str(), "first\n", 6);
  files::AppendToFile(file.c_str(), "second\nignored", 7);
  EXPECT_EQ(ReadTextFile(file), "first\nsecond\n");

  std::string unreachable = dir.File("missing dir\\log.txt");
  files::AppendToFile(unreachable.c_str(), "x", 1);
  EXPECT_FALSE(FileExists(unreachable));
}

// The replacement for systems without MoveFileExA: the new file takes the old one's place, and
// when it cannot, the old file stays where it was and nothing else is left behind.
TEST(ReplaceByRenaming, ReplacesOrLeavesTheOldFileWhereItWas) {
  TempDir dir;
  const std::string old = dir.File("app.dll");
  WriteTextFile(old, "old");
  WriteTextFile(dir.File("new.tmp"), "new");
  EXPECT_TRUE(files::ReplaceByRenaming(dir.File("new.tmp").c_str(), old.c_str()));
  EXPECT_EQ(ReadTextFile(old), "new");
  EXPECT_FALSE(FileExists(dir.File("new.tmp")));

  // The new file is gone before it can be moved: the rename fails.
  EXPECT_FALSE(files::ReplaceByRenaming(dir.File("vanished.tmp").c_str(), old.c_str()));
  EXPECT_EQ(ReadTextFile(old), "new");
  // A read-only file is not replaced.
  WriteTextFile(dir.File("other.tmp"), "other");
  SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(files::ReplaceByRenaming(dir.File("other.tmp").c_str(), old.c_str()));
  SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadTextFile(old), "new");

  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(dir.File("*").c_str(), &entry);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  do {
    if (entry.cFileName[0] != '.') names.push_back(Lower(entry.cFileName));
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"app.dll", "other.tmp"}));
}

}  // namespace
