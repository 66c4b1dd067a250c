// ":" and "filedel" run by tallow.exe: the LZ expansion library on files made by mscompress, the
// find masks, a failed copy that must keep the old file, and trees deleted with what stays.
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

// The Windows path on Z: of a Linux directory that ctest made and named in `variable`; empty when
// it is not set.
std::string FixtureDirOnZ(const char* variable) {
  const char* linuxPath = getenv(variable);
  return linuxPath ? "Z:" + ReplaceAll(linuxPath, "/", "\\") : "";
}

// The SZDD fixtures that mscompress made, and the links and drive T: for the deletion tests.
std::string FixtureDir() {
  return FixtureDirOnZ("TALLOW_SZDD_FIXTURES");
}
std::string LinkFixtureDir() {
  return FixtureDirOnZ("TALLOW_LINK_FIXTURES");
}

using FileCopyTest = InstallerTest;

TEST_F(FileCopyTest, ExpandsEveryCompressedFixtureAndCopiesPlainFilesUnchanged) {
  const std::string fixtures = FixtureDir();
  ASSERT_FALSE(fixtures.empty()) << "TALLOW_SZDD_FIXTURES names the mscompress fixtures";
  ASSERT_TRUE(RunScript("[main]\n:" + fixtures + "\\*_=$DIR\\expanded\n:" + fixtures +
                        "\\text-12345=$DIR\\plain\n^$RESULTS{r}after=1"));
  ASSERT_EQ(Result("r", "after"), "1");
  std::vector<std::string> expanded = ListDirectory(scratch_.File("expanded"));
  ASSERT_FALSE(expanded.empty());
  for (const std::string& name : expanded) {
    SCOPED_TRACE(name);
    std::string original = ReadFileBytes(fixtures + "\\" + name.substr(0, name.size() - 1));
    std::string copied = ReadFileBytes(scratch_.File("expanded\\" + name));
    EXPECT_EQ(copied.size(), original.size());
    EXPECT_TRUE(copied == original);
  }
  EXPECT_TRUE(ReadFileBytes(scratch_.File("plain\\text-12345")) ==
              ReadFileBytes(fixtures + "\\text-12345"));
}

// Plain files of sizes above and below a copy block, one after another in one command, made new
// and written over older files that are longer: each copy holds exactly the source's bytes.
TEST_F(FileCopyTest, PlainFilesOfEverySizeAreCopiedExactlyNewOrReplacing) {
  const struct {
    const char* name;
    size_t size;
  } files[] = {{"a.bin", 700000}, {"b.bin", 1}, {"c.bin", 0}, {"d.bin", 262144}, {"e.bin", 20000}};
  CreateDirectoryA(scratch_.File("src").c_str(), nullptr);
  CreateDirectoryA(scratch_.File("over").c_str(), nullptr);
  std::vector<std::string> names;
  unsigned seed = 1;
  for (const auto& file : files) {
    std::string bytes(file.size, '\0');
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    WriteFileBytes(scratch_.File("src\\") + file.name, bytes);
    WriteFileBytes(scratch_.File("over\\") + file.name, std::string(800000, 'x'));
    names.push_back(file.name);
  }
  // Two patterns for the same files: keys name an entry and must differ within a section.
  ASSERT_TRUE(RunScript(
      "[main]\n:$DIR\\src\\*.bin=$DIR\\new\n:$DIR\\src\\?.bin=$DIR\\over\n^$RESULTS{r}after=1"));
  ASSERT_EQ(Result("r", "after"), "1");
  for (const char* dir : {"new", "over"}) {
    EXPECT_EQ(ListDirectory(scratch_.File(dir)), names) << dir;
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(dir) + "\\" + name);
      EXPECT_TRUE(ReadFileBytes(scratch_.File(std::string(dir) + "\\" + name)) ==
                  ReadFileBytes(scratch_.File("src\\" + name)));
    }
  }
}

TEST_F(FileCopyTest, CopiesOrdinaryAndReadOnlyFilesOnly) {
  CreateDirectoryA(scratch_.File("src").c_str(), nullptr);
  CreateDirectoryA(scratch_.File("src\\sub").c_str(), nullptr);
  const struct {
    const char* name;
    DWORD attributes;
  } sources[] = {{"plain.txt", FILE_ATTRIBUTE_NORMAL},
                 {"readonly.txt", FILE_ATTRIBUTE_READONLY},
                 {"hidden.txt", FILE_ATTRIBUTE_HIDDEN},
                 {"system.txt", FILE_ATTRIBUTE_SYSTEM}};
  for (const auto& source : sources) {
    WriteFileBytes(scratch_.File("src\\") + source.name, source.name);
    SetFileAttributesA((scratch_.File("src\\") + source.name).c_str(), source.attributes);
  }
  ASSERT_TRUE(RunScript("[main]\n:$DIR\\src\\*.*=$DIR\\dest\n^$RESULTS{r}after=1"));
  EXPECT_EQ(Result("r", "after"), "1");
  EXPECT_EQ(ListDirectory(scratch_.File("dest")),
            (std::vector<std::string>{"plain.txt", "readonly.txt"}));
  SetFileAttributesA(scratch_.File("src\\readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileCopyTest, AFailedCopyKeepsTheInstalledFileAndAReadOnlyOneIsSkipped) {
  // A compressed fixture cut in half: LZCopy fails on it.
  std::string compressed = ReadFileBytes(FixtureDir() + "\\mixed-700000_");
  ASSERT_FALSE(compressed.empty());
  CreateDirectoryA(scratch_.File("bad").c_str(), nullptr);
  WriteFileBytes(scratch_.File("bad\\setup.dat"), compressed.substr(0, compressed.size() / 2));
  CreateDirectoryA(scratch_.File("app").c_str(), nullptr);
  WriteFileBytes(scratch_.File("app\\setup.dat"), "installed earlier");
  CreateDirectoryA(scratch_.File("src").c_str(), nullptr);
  WriteFileBytes(scratch_.File("src\\a.txt"), "new a");
  WriteFileBytes(scratch_.File("src\\b.txt"), "new b");
  WriteFileBytes(scratch_.File("app\\a.txt"), "old a");
  SetFileAttributesA(scratch_.File("app\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY);

  EXPECT_EQ(RunGuarded(":$DIR\\src\\*.txt=$DIR\\app"), "went on");
  EXPECT_EQ(ReadFileBytes(scratch_.File("app\\a.txt")), "old a");
  EXPECT_EQ(ReadFileBytes(scratch_.File("app\\b.txt")), "new b");
  EXPECT_EQ(RunGuarded(":$DIR\\bad\\setup.dat=$DIR\\app"), "stopped");
  EXPECT_EQ(ReadFileBytes(scratch_.File("app\\setup.dat")), "installed earlier");
  // No temporary file is left behind in either case.
  EXPECT_EQ(ListDirectory(scratch_.File("app")),
            (std::vector<std::string>{"a.txt", "b.txt", "setup.dat"}));
  SetFileAttributesA(scratch_.File("app\\a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileCopyTest, FiledelRemovesTreesWithHiddenAndSystemFilesButNotReadOnlyOnes) {
  for (const char* dir : {"APP", "APP\\sub", "KEEP", "KEEP\\ro"})
    CreateDirectoryA(scratch_.File(dir).c_str(), nullptr);
  for (const char* file :
       {"APP\\a.txt", "APP\\sub\\hidden.sys", "KEEP\\ro\\locked.txt", "KEEP\\gone.txt"})
    WriteFileBytes(scratch_.File(file), "x");
  SetFileAttributesA(scratch_.File("APP\\sub\\hidden.sys").c_str(),
                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  SetFileAttributesA(scratch_.File("KEEP\\ro\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(RunGuarded("filedel=$DIR\\APP\nfiledel2=$DIR\\KEEP\nfiledel3=%NOPE%"), "went on");
  EXPECT_FALSE(FileExists(scratch_.File("APP")));
  EXPECT_EQ(ListDirectory(scratch_.File("KEEP")), std::vector<std::string>{"ro"});
  EXPECT_EQ(ListDirectory(scratch_.File("KEEP\\ro")), std::vector<std::string>{"locked.txt"});
  SetFileAttributesA(scratch_.File("KEEP\\ro\\locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Destinations made through the Windows find and directory calls, and patterns resolved by
// the Windows search: each row runs one copy and lists what the destination then holds.
TEST_F(FileCopyTest, DestinationChainsAndPatterns) {
  CreateDirectoryA(scratch_.File("src").c_str(), nullptr);
  for (const char* name : {"a1.txt", "a22.txt", "b.dat"})
    WriteFileBytes(scratch_.File("src\\") + name, name);
  WriteFileBytes(scratch_.File("blocker"), "a file where a directory would go");
  CreateDirectoryA(scratch_.File("A").c_str(), nullptr);
  const struct {
    const char* entry;
    const char* destination;  // below the scratch directory
    const char* outcome;
    std::vector<std::string> holds;
  } cases[] = {
      {":$DIR\\src\\*.none=$DIR\\A\\B\\C", "A\\B\\C", "went on", {}},
      {":src\\a?.txt=$DIR\\relative", "relative", "went on", {"a1.txt"}},
      {":$DIR\\src\\*.*=$DIR\\all", "all", "went on", {"a1.txt", "a22.txt", "b.dat"}},
      {":$DIR\\src\\*.txt=$DIR\\blocker\\sub", "blocker\\sub", "stopped", {}},
      {":$DIR\\src\\b.dat=$DIR\\slash\\", "slash", "stopped", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunGuarded(c.entry), c.outcome) << c.entry;
    EXPECT_EQ(ListDirectory(scratch_.File(c.destination)), c.holds) << c.entry;
  }
  EXPECT_TRUE(FileExists(scratch_.File("A\\B\\C"))) << "made although nothing matched";
  EXPECT_EQ(ReadFileBytes(scratch_.File("all\\a22.txt")), "a22.txt");
  EXPECT_FALSE(FileExists(scratch_.File("blocker\\sub")));
}

// A pattern of a directory followed by \*.* empties the directory and leaves it in place.
TEST_F(FileCopyTest, FiledelOfTheContentKeepsTheDirectory) {
  for (const char* dir : {"X", "X\\sub"}) CreateDirectoryA(scratch_.File(dir).c_str(), nullptr);
  for (const char* file : {"X\\a.txt", "X\\sub\\b.txt"}) WriteFileBytes(scratch_.File(file), "x");
  EXPECT_EQ(RunGuarded("filedel=$DIR\\X\\*.*\nfiledel2=$DIR\\nothing*"), "went on");
  EXPECT_TRUE(FileExists(scratch_.File("X")));
  EXPECT_EQ(ListDirectory(scratch_.File("X")), std::vector<std::string>{});
}

// The long-path form of an ASCII path, for the wide functions: the ANSI ones refuse paths of
// MAX_PATH characters or more, even in that form.
std::wstring LongPath(const std::string& path) {
  return L"\\\\?\\" + std::wstring(path.begin(), path.end());
}

// A subdirectory whose full path has 256 characters or more is not entered: an empty one is
// still removed, one with content stays with it, and so does the directory above it.
TEST_F(FileCopyTest, FiledelDoesNotEnterDirectoriesWithLongPaths) {
  const std::string top = scratch_.File("T");
  ASSERT_TRUE(CreateDirectoryA(top.c_str(), nullptr));
  const size_t room = 257 - top.size() - 1;  // full paths of 257 characters
  ASSERT_LT(room, 256u) << "a name holds 255 characters at most";
  const std::string full = top + "\\" + std::string(room, 'f');
  const std::string empty = top + "\\" + std::string(room, 'e');
  for (const std::string& dir : {full, empty})
    ASSERT_TRUE(CreateDirectoryW(LongPath(dir).c_str(), nullptr)) << GetLastError();
  const std::wstring inside = LongPath(full + "\\inside.txt");
  HANDLE file = CreateFileW(inside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(RunGuarded("filedel=$DIR\\T"), "went on");
  EXPECT_EQ(ListDirectory(top), std::vector<std::string>{std::string(room, 'f')});
  EXPECT_NE(GetFileAttributesW(inside.c_str()), INVALID_FILE_ATTRIBUTES);
  // The scratch directory's own removal works on short paths only.
  DeleteFileW(inside.c_str());
  RemoveDirectoryW(LongPath(full).c_str());
}

TEST_F(FileCopyTest, FiledelNeverEmptiesADrive) {
  // Drive T: of its own, mapped by ctest onto an empty folder, so that a failure costs nothing.
  const std::string fixtures = LinkFixtureDir();
  ASSERT_FALSE(fixtures.empty()) << "TALLOW_LINK_FIXTURES names the drive made by ctest";
  CreateDirectoryA("T:\\data", nullptr);
  WriteFileBytes("T:\\data\\keep.txt", "x");
  WriteFileBytes("T:\\top.txt", "x");
  ASSERT_TRUE(FileExists(fixtures + "\\drive\\data\\keep.txt")) << "T: is the fixture's folder";
  // Every spelling that names the drive's root once made full, drive-relative ones among them
  // (the drive's current directory is its root in the installer's process).
  EXPECT_EQ(RunGuarded("%EMPTY=\nfiledel=T:%EMPTY%\\*.*\nfiledel2=T:\\*\nfiledel3=T:\\..\\*.*\n"
                       "filedel4=T:\\\nfiledel5=T:\\data\\..\\*.*\nfiledel6=T:*.*\n"
                       "filedel7=T:\\*?\nfiledel8=\\\\?\\T:\\*\nfiledel9=T:\\.\\*\n"
                       "filedel10=T:\\*.\nfiledel11=T:\\data\\..\nfiledel12=T:\nfiledel13=T:*"),
            "went on");
  EXPECT_TRUE(FileExists("T:\\data\\keep.txt"));
  EXPECT_TRUE(FileExists("T:\\top.txt"));
  // A named file in the root is still deleted.
  EXPECT_EQ(RunGuarded("filedel=T:\\top.txt\nfiledel2=T:\\data"), "went on");
  EXPECT_EQ(ListDirectory("T:\\"), std::vector<std::string>{});
}

// A link inside a deleted tree goes as a link: the directory it leads to stays whole. A
// directory whose name begins with two dots goes like any other.
TEST_F(FileCopyTest, FiledelRemovesLinksAsLinksAndNeverEntersThem) {
  const std::string tree = LinkFixtureDir();
  ASSERT_FALSE(tree.empty()) << "TALLOW_LINK_FIXTURES names the links made by ctest";
  const std::string app = tree + "\\tree\\app";
  ASSERT_TRUE(FileExists(app + "\\sub\\own.txt")) << "the fixture is made afresh by ctest";
  ASSERT_NE(GetFileAttributesA((app + "\\sub\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(RunGuarded("filedel=" + app), "went on");
  EXPECT_EQ(ReadFileBytes(tree + "\\tree\\victim\\important\\data.txt"), "keep\n");
  EXPECT_FALSE(FileExists(app + "\\..cache\\cached.txt"));
  EXPECT_FALSE(FileExists(app + "\\sub\\own.txt"));
  // Windows removes a junction with RemoveDirectoryA. Wine 8 refuses to remove a link to a
  // directory that is not empty (it looks through it), so there the links, and the directories
  // that hold them, stay.
  for (const char* link : {"\\sub\\link", "\\absolute"}) {
    DWORD attributes = GetFileAttributesA((app + link).c_str());
    EXPECT_TRUE(attributes == INVALID_FILE_ATTRIBUTES ||
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        << link;
  }
}

// A compressed file installs at every path that fits MAX_PATH: the library's own open holds 128
// bytes of path, so the installer opens both files itself.
TEST_F(FileCopyTest, CompressedFilesInstallAtLongPaths) {
  const std::string fixtures = FixtureDir();
  ASSERT_FALSE(fixtures.empty()) << "TALLOW_SZDD_FIXTURES names the mscompress fixtures";
  const std::string original = ReadFileBytes(fixtures + "\\text-12345");
  // A source and a destination of about 200 characters.
  const std::string deep = scratch_.File(std::string(90, 'd') + "\\" + std::string(60, 'e'));
  ASSERT_LT(deep.size() + 20, static_cast<size_t>(MAX_PATH));
  ASSERT_GT(deep.size(), 160u);
  ASSERT_TRUE(CreateDirectoryA(scratch_.File(std::string(90, 'd')).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
  ASSERT_TRUE(CopyFileA((fixtures + "\\text-12345_").c_str(), (deep + "\\long_").c_str(), FALSE));
  EXPECT_EQ(RunGuarded(":" + fixtures + "\\text-12345_=" + deep + "\\out\n:" + deep +
                       "\\long_=" + deep + "\\out"),
            "went on");
  EXPECT_TRUE(ReadFileBytes(deep + "\\out\\text-12345_") == original);
  EXPECT_TRUE(ReadFileBytes(deep + "\\out\\long_") == original);
  // Replacing an installed file goes through a temporary file beside it.
  WriteFileBytes(deep + "\\out\\long_", "installed earlier");
  EXPECT_EQ(RunGuarded(":" + deep + "\\long_=" + deep + "\\out"), "went on");
  EXPECT_TRUE(ReadFileBytes(deep + "\\out\\long_") == original);
  EXPECT_EQ(ListDirectory(deep + "\\out"), (std::vector<std::string>{"long_", "text-12345_"}));
}

// A relative compressed source is the file the search found in the current directory, not one
// of the same name beside the installer.
TEST_F(FileCopyTest, ARelativeCompressedSourceIsTheOneFound) {
  const std::string fixtures = FixtureDir();
  ASSERT_FALSE(fixtures.empty()) << "TALLOW_SZDD_FIXTURES names the mscompress fixtures";
  const std::string installer = scratch_.File("medium");
  ASSERT_TRUE(CreateDirectoryA(installer.c_str(), nullptr));
  ASSERT_TRUE(
      CopyFileA(BuiltProgram("tallow.exe").c_str(), (installer + "\\tallow.exe").c_str(), FALSE));
  ASSERT_TRUE(
      CopyFileA((fixtures + "\\spaces-9000_").c_str(), (installer + "\\data_").c_str(), FALSE));
  ASSERT_TRUE(
      CopyFileA((fixtures + "\\text-12345_").c_str(), scratch_.File("data_").c_str(), FALSE));
  const std::string script = WriteScript("[main]\n:data_=$DIR\\out\n");
  ASSERT_TRUE(
      RanToCompletion(RunProgram(installer + "\\tallow.exe", {script, "main"}, scratch_.path())));
  EXPECT_TRUE(ReadFileBytes(scratch_.File("out\\data_")) ==
              ReadFileBytes(fixtures + "\\text-12345"));
}

// Directories are made below a root however it is spelled; the long-path prefix and its drive
// are never tried as directories.
TEST_F(FileCopyTest, DestinationsInTheLongPathForm) {
  const std::string fixtures = FixtureDir();
  ASSERT_FALSE(fixtures.empty()) << "TALLOW_SZDD_FIXTURES names the mscompress fixtures";
  EXPECT_EQ(RunGuarded(":" + fixtures + "\\text-16=\\\\?\\" + scratch_.File("made\\deep")),
            "went on");
  EXPECT_TRUE(FileExists(scratch_.File("made\\deep\\text-16")));
}

}  // namespace
}  // namespace e2e
