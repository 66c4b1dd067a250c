// ":" and "filedel" on the host platform: which files are copied and how, the directories made
// on the way, what a deletion removes and what it leaves, and the two guards against losing
// data (a failed copy keeps the old file; an empty variable does not delete a drive).
#include "actions/file_copy.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "actions/path_parts.h"
#include "platform/file_system.h"
#include "script_fixture.h"

namespace {

class FileCopyTest : public ScriptTest {
 protected:
  bool Exists(const std::string& relative) {
    struct stat info;
    return lstat((root_ + "/" + relative).c_str(), &info) == 0;
  }

  // The entries of a directory below C:, sorted.
  std::vector<std::string> List(const std::string& relative) {
    return host_test::ListDir(root_ + "/" + relative);
  }

  void Attributes(const char* windowsPath, unsigned attributes) {
    ASSERT_TRUE(host::SetFileAttributes(windowsPath, attributes)) << windowsPath;
  }

  // Compresses C:\<relative> with mscompress into C:\<relative>_ and returns that name.
  std::string Compress(const std::string& relative) {
    std::string command = "cd '" + root_ + "' && mscompress '" + relative + "' >/dev/null 2>&1";
    EXPECT_EQ(system(command.c_str()), 0) << "mscompress is needed";
    return relative + "_";
  }
};

TEST_F(FileCopyTest, CopiesOrdinaryAndReadOnlyFilesButNotHiddenSystemOrDirectories) {
  WriteFile("src/plain.txt", "plain");
  WriteFile("src/readonly.txt", "read-only");
  WriteFile("src/hidden.txt", "hidden");
  WriteFile("src/system.txt", "system");
  WriteFile("src/sub/inner.txt", "inner");
  Attributes("C:\\src\\readonly.txt", files::kReadOnly);
  Attributes("C:\\src\\hidden.txt", files::kHidden);
  Attributes("C:\\src\\system.txt", files::kSystem);
  WriteScript("[main]\n:C:\\src\\*.*=C:\\dest\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(List("dest"), (std::vector<std::string>{"plain.txt", "readonly.txt"}));
  EXPECT_EQ(FileText("dest/readonly.txt"), "read-only");
  // The copy is a new file: it does not take the source's read-only attribute.
  EXPECT_EQ(files::ReadAttributes("C:\\dest\\readonly.txt") & files::kReadOnly, 0u);
}

TEST_F(FileCopyTest, ExpandsCompressedFilesUnderTheirOwnNameAndCopiesOthersByteForByte) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i % 17) + " of the text\n";
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) >> 3);
  WriteFile("src/readme.txt", text);
  WriteFile("src/data.bin", binary);
  std::string compressed = Compress("src/readme.txt");
  std::filesystem::remove(root_ + "/src/readme.txt");
  WriteScript("[main]\n:C:\\src\\*=C:\\app\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(FileText("app/readme.txt_"), text);
  EXPECT_EQ(FileText("app/data.bin"), binary);
}

TEST_F(FileCopyTest, NoMatchStillMakesTheDestinationAndExpansionFailuresStop) {
  WriteScript(
      "[main]\n:C:\\src\\*.none=C:\\A\\B\\C\n[badKey]\n:%NOPE%=C:\\X\n"
      "[badValue]\n:C:\\src\\*=%NOPE%\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_TRUE(Exists("A/B/C"));
  EXPECT_EQ(Run("badKey"), 1);
  EXPECT_EQ(Run("badValue"), 1);
  EXPECT_FALSE(Exists("X"));
}

TEST_F(FileCopyTest, FailedCopyKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
  std::string text(20000, 'x');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 23);
  WriteFile("src/setup.dat", text);
  std::string compressed = FileText(Compress("src/setup.dat"));
  // Cut the compressed stream short: it no longer expands to the length its header states.
  WriteFile("damaged/setup.dat", compressed.substr(0, compressed.size() / 2));
  WriteFile("app/setup.dat", "installed earlier");
  WriteScript("[main]\n:C:\\damaged\\setup.dat=C:\\app\n");
  EXPECT_EQ(Run("main"), 1);
  EXPECT_EQ(FileText("app/setup.dat"), "installed earlier");
  EXPECT_EQ(List("app"), std::vector<std::string>{"setup.dat"});
  // Into a new place: the half-written file is removed again.
  WriteScript("[main]\n:C:\\damaged\\setup.dat=C:\\fresh\n");
  EXPECT_EQ(Run("main"), 1);
  EXPECT_EQ(List("fresh"), std::vector<std::string>{});
}

TEST_F(FileCopyTest, ACompressedFileWhoseDestinationCannotBeCreatedFailsTheCopy) {
  WriteFile("src/setup.dat", std::string(5000, 'z'));
  std::string compressed = Compress("src/setup.dat");
  WriteFile("elsewhere/keep.txt", "keep");
  std::filesystem::create_directories(root_ + "/app");
  // A link in the destination's place: the sandbox never writes through it.
  ASSERT_EQ(symlink((root_ + "/elsewhere/keep.txt").c_str(), (root_ + "/app/setup.dat_").c_str()),
            0);
  WriteScript("[main]\n:C:\\src\\setup.dat_=C:\\app\n");
  EXPECT_EQ(Run("main"), 1);
  EXPECT_EQ(FileText("elsewhere/keep.txt"), "keep");
  // What stands in the destination's place was not made by the copy: it is not removed either.
  EXPECT_TRUE(Exists("app/setup.dat_"));
}

TEST_F(FileCopyTest, ReadOnlyDestinationIsSkippedAndTheRestIsCopied) {
  WriteFile("src/a.txt", "new a");
  WriteFile("src/b.txt", "new b");
  WriteFile("app/a.txt", "old a");
  Attributes("C:\\app\\a.txt", files::kReadOnly);
  WriteScript("[main]\n:C:\\src\\*.txt=C:\\app\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(FileText("app/a.txt"), "old a");
  EXPECT_EQ(FileText("app/b.txt"), "new b");
  EXPECT_EQ(List("app"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(FileCopyTest, SourcesWithoutADirectoryAreInTheCurrentDirectory) {
  WriteFile("cd/one.txt", "one");
  ASSERT_TRUE(host::SetCurrentDirectory("C:\\cd"));
  WriteScript("[main]\n:*.txt=C:\\out\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(FileText("out/one.txt"), "one");
}

TEST_F(FileCopyTest, PathsThatDoNotFitAreNeverCut) {
  // A destination of 255 characters cannot hold "\name.txt": that file is skipped, nothing is
  // written under a shortened name, and the command goes on.
  std::string longDir = "C:\\" + std::string(252, 'd');
  WriteFile("src/name.txt", "x");
  WriteScript("[main]\n:C:\\src\\name.txt=" + longDir + "\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_EQ(List(std::string(252, 'd')), std::vector<std::string>{});
  // A source pattern whose directory does not fit fails.
  EXPECT_EQ(CopyFiles(("C:\\" + std::string(300, 's') + "\\*").c_str(), "C:\\out", nullptr), 1);
}

TEST_F(FileCopyTest, MakePathCreatesEachMissingComponent) {
  WriteFile("A/file", "");
  WriteFile("cwd/sub/keep", "");
  ASSERT_TRUE(host::SetCurrentDirectory("C:\\cwd\\sub"));
  struct Case {
    const char* path;
    int fileMode;
    int result;
    std::vector<const char*> made;  // host paths that exist afterwards
  } cases[] = {
      {"C:\\A\\B\\C", 0, 0, {"A/B", "A/B/C"}},
      {"C:\\L1\\L2\\LINK.LNK", 1, 0, {"L1", "L1/L2"}},
      // The leading ".." components are never tested or created, only what follows them.
      {"..\\..\\X\\", 1, 0, {"X"}},
      // An existing file counts as present: no directory is tried, the next level fails.
      {"C:\\A\\file\\D", 0, -1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakePath(c.path, c.fileMode), c.result) << c.path;
    for (const char* made : c.made) EXPECT_TRUE(Exists(made)) << c.path << ": " << made;
  }
  EXPECT_FALSE(Exists("L1/L2/LINK.LNK"));
}

TEST_F(FileCopyTest, FiledelRemovesWholeTreesAndLeavesWhatCannotBeDeleted) {
  for (const char* file : {"APP/a.txt", "APP/hidden.txt", "APP/sub/system.dll", "APP/sub/deep/x"})
    WriteFile(file, "x");
  Attributes("C:\\APP\\hidden.txt", files::kHidden);
  Attributes("C:\\APP\\sub\\system.dll", files::kSystem);
  WriteFile("KEEP/ro/locked.txt", "x");
  WriteFile("KEEP/ro/gone.txt", "x");
  WriteFile("KEEP/other/gone.txt", "x");
  Attributes("C:\\KEEP\\ro\\locked.txt", files::kReadOnly);
  WriteFile("INSIDE/a.txt", "x");
  WriteFile("INSIDE/d/b.txt", "x");
  WriteScript(
      "[main]\nfiledel=C:\\APP\nfiledel2=C:\\KEEP\nfiledel3=C:\\INSIDE\\*.*\n"
      "filedel4=C:\\NOTHING\\*\nfiledel5=%NOPE%\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_FALSE(Exists("APP"));
  // The read-only file stays, and with it every directory above it.
  EXPECT_EQ(List("KEEP"), std::vector<std::string>{"ro"});
  EXPECT_EQ(List("KEEP/ro"), std::vector<std::string>{"locked.txt"});
  // "\*.*" empties the directory but leaves it.
  EXPECT_TRUE(Exists("INSIDE"));
  EXPECT_EQ(List("INSIDE"), std::vector<std::string>{});
}

TEST_F(FileCopyTest, DirectoriesTooLongToEnterAreNotEntered) {
  // C:\T\<252 characters> is 257 characters long: it is not entered, so its file stays and its
  // removal fails; DeleteTree reports the failure.
  std::string name(252, 'n');
  WriteFile("T/" + name + "/inside.txt", "x");
  WriteFile("T/short/inside.txt", "x");
  EXPECT_EQ(DeleteTree("C:\\T\\*.*"), -1);
  EXPECT_TRUE(Exists("T/" + name + "/inside.txt"));
  EXPECT_FALSE(Exists("T/short"));
}

TEST_F(FileCopyTest, FiledelNeverDeletesAWholeDrive) {
  WriteFile("precious/data.txt", "x");
  WriteFile("top.txt", "x");
  SetVar("EMPTY", "");
  ASSERT_TRUE(host::SetCurrentDirectory("C:\\"));
  // Every spelling that names the drive's root once made full: an empty variable, "." and "..",
  // a drive-relative pattern while the drive's current directory is its root, names made only
  // of wildcards.
  const char* patterns[] = {
      "%EMPTY%\\*.*", "\\*",       "C:\\*.*", "C:\\", "C:\\..\\*.*",    "\\.\\*",
      "C:\\*",        "\\",        "C:*.*",   "C:*",  "C:\\x\\..\\*.*", "C:\\*?",
      "C:\\*.",       "C:\\x\\..", "C:.",     "*.*",  "\\\\?\\C:\\*",   "\\\\server\\share\\*.*"};
  for (const char* pattern : patterns) {
    WriteScript(std::string("[main]\nfiledel=") + pattern + "\n");
    EXPECT_EQ(Run("main"), 0) << pattern;
    EXPECT_TRUE(Exists("precious/data.txt")) << pattern;
    EXPECT_TRUE(Exists("top.txt")) << pattern;
  }
  // A named file in the root is still deleted, and a drive-relative pattern deletes inside the
  // drive's current directory when that is not the root.
  WriteFile("cwd/inner.txt", "x");
  ASSERT_TRUE(host::SetCurrentDirectory("C:\\cwd"));
  WriteScript("[main]\nfiledel=C:\\top.txt\nfiledel2=C:*.*\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_FALSE(Exists("top.txt"));
  EXPECT_FALSE(Exists("cwd/inner.txt"));
  EXPECT_TRUE(Exists("precious/data.txt"));
}

TEST_F(FileCopyTest, FiledelRemovesALinkAsALinkAndDeletesDotNamedDirectories) {
  WriteFile("victim/important/data.txt", "keep");
  WriteFile("app/sub/own.txt", "x");
  WriteFile("app/..cache/cached.txt", "x");
  // Not "...": Win32 drops a last name's trailing dots, so no path names that file.
  WriteFile("app/...x", "x");
  ASSERT_EQ(symlink((root_ + "/victim").c_str(), (root_ + "/app/sub/link").c_str()), 0);
  ASSERT_EQ(symlink("../victim", (root_ + "/app/relative").c_str()), 0);
  WriteScript("[main]\nfiledel=C:\\app\n");
  EXPECT_EQ(Run("main"), 0);
  EXPECT_FALSE(Exists("app"));
  EXPECT_EQ(FileText("victim/important/data.txt"), "keep");
}

TEST_F(FileCopyTest, RootsOfEveryPathForm) {
  struct Case {
    const char* path;
    size_t root;
  } cases[] = {
      {"C:\\dir\\file", 3},
      {"C:dir", 2},
      {"\\dir", 1},
      {"dir\\file", 0},
      {"..\\dir", 0},
      {"\\\\server\\share\\dir", 15},
      {"\\\\server\\share", 14},
      {"\\\\server", 8},
      {"//server/share/dir", 15},
      {"\\\\?\\C:\\dir", 7},
      {"\\\\.\\C:\\dir", 7},
      {"\\\\?\\UNC\\server\\share\\dir", 21},
      {"\\\\?\\unc\\server\\share", 20},
      {"\\\\.\\PIPE\\name", 9},
  };
  for (const Case& c : cases) EXPECT_EQ(RootLength(c.path), c.root) << c.path;
}

}  // namespace
