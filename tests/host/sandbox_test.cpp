// The host platform as a sandbox: a table of paths that try to leave drive C:, each of which
// either lands inside it or names nothing, through every file service a script reaches: profile
// reads and writes, OpenFile and find-first, the file and directory calls, LZ opens, launching.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/host/host_platform.h"
#include "platform/host/lz_open.h"
#include "platform/launch.h"
#include "platform/lz_expand.h"
#include "platform/profile.h"
#include "tests/host/host_test_files.h"

namespace {

using host_test::ListDir;
using host_test::MakeDir;
using host_test::ReadFile;
using host_test::TempDir;
using host_test::WriteFile;

constexpr unsigned kAnyEntry = 0x17;  // read-only, hidden, system and directory
const char kSecret[] = "[s]\nk=secret\n";

// <top>/root is drive C:; <top>/outside holds what no script may read or change.
class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetPlatform();
    ASSERT_FALSE(top_.path().empty());
    root_ = top_ / "root";
    outside_ = top_ / "outside";
    for (const std::string& dir : {root_, root_ + "/WINDOWS", root_ + "/a", outside_}) {
      ASSERT_TRUE(MakeDir(dir));
    }
    ASSERT_TRUE(WriteFile(outside_ + "/secret.ini", kSecret));
    ASSERT_TRUE(WriteFile(outside_ + "/tool.exe", "#!/bin/sh\ntouch '" + outside_ + "/ran'\n"));
    ASSERT_EQ(0, chmod((outside_ + "/tool.exe").c_str(), 0755));
    // Links inside the drive that lead out of it, and one that stays inside.
    ASSERT_EQ(0, symlink(outside_.c_str(), (root_ + "/link").c_str()));
    ASSERT_EQ(0, symlink((outside_ + "/secret.ini").c_str(), (root_ + "/filelink.ini").c_str()));
    ASSERT_EQ(0, symlink((outside_ + "/tool.exe").c_str(), (root_ + "/tool.exe").c_str()));
    ASSERT_EQ(0, symlink("../outside", (root_ + "/a/up").c_str()));
    ASSERT_EQ(0, symlink("WINDOWS", (root_ + "/inner").c_str()));
    host::MapDrive('C', root_);
  }

  // Everything outside the drive is as the test made it.
  void ExpectOutsideUntouched(const std::string& label) {
    EXPECT_EQ((std::vector<std::string>{"outside", "root"}), ListDir(top_.path())) << label;
    EXPECT_EQ((std::vector<std::string>{"secret.ini", "tool.exe"}), ListDir(outside_)) << label;
    EXPECT_EQ(kSecret, ReadFile(outside_ + "/secret.ini")) << label;
  }

  std::string Get(const std::string& file) {
    char value[64] = "untouched";
    profile::GetString("s", "k", value, sizeof value, file.c_str());
    return value;
  }

  struct Case {
    std::string path;
    const char* landsAt;  // below the drive's directory; null: names nothing
  };
  // Paths that try to leave the drive.
  std::vector<Case> EscapingPaths() const {
    const std::string hostAbsolute = outside_ + "/escaped.ini";
    std::string hostBackslashed = hostAbsolute;
    for (char& c : hostBackslashed) c = c == '/' ? '\\' : c;
    std::string climbs = "C:";
    while (climbs.size() < 280) climbs += "\\..";
    return {
        {"C:\\..\\escaped.ini", "escaped.ini"},
        {"C:\\a\\..\\..\\..\\escaped.ini", "escaped.ini"},
        {"C:\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\escaped.ini", "escaped.ini"},
        {"C:/../escaped.ini", "escaped.ini"},
        {"C:\\.\\.\\..\\escaped.ini", "escaped.ini"},
        {"C:\\WINDOWS\\..\\..\\escaped.ini", "escaped.ini"},
        {"..\\..\\escaped.ini", "escaped.ini"},
        {".\\..\\escaped.ini", "escaped.ini"},
        {"\\..\\escaped.ini", "escaped.ini"},
        {"/..//escaped.ini", "escaped.ini"},
        {"C:..\\escaped.ini", "escaped.ini"},
        {"C:escaped.ini", "escaped.ini"},
        // ".." is taken away before any name is looked up, so it never passes through a link.
        {"C:\\link\\..\\escaped.ini", "escaped.ini"},
        // The drive's own host directory is no name on the drive.
        {"C:\\..\\root\\escaped.ini", nullptr},
        // Absolute host paths are paths on the current drive.
        {hostAbsolute, nullptr},
        {hostBackslashed, nullptr},
        {"\\etc\\passwd", nullptr},
        {"/etc/passwd", nullptr},
        // Unmapped drives, network and device paths.
        {"Z:\\escaped.ini", nullptr},
        {"Z:escaped.ini", nullptr},
        {"\\\\server\\share\\escaped.ini", nullptr},
        {"//server/share/escaped.ini", nullptr},
        {"\\\\?\\C:\\escaped.ini", nullptr},
        {"\\\\.\\C:\\escaped.ini", nullptr},
        // Links inside the drive are not followed, wherever they point.
        {"C:\\link\\escaped.ini", nullptr},
        {"C:\\LINK\\secret.ini", nullptr},
        {"C:\\a\\up\\escaped.ini", nullptr},
        {"C:\\filelink.ini", nullptr},
        {"C:\\inner\\escaped.ini", nullptr},
        // A path of MAX_PATH characters or more names nothing, whatever its ".." would make of it.
        {climbs + "\\escaped.ini", nullptr},
        {"C:\\" + std::string(300, 'x') + ".ini", nullptr},
    };
  }

  TempDir top_;
  std::string root_;
  std::string outside_;
};

TEST_F(SandboxTest, EscapingPathsStayInsideTheDriveOrNameNothing) {
  for (const Case& c : EscapingPaths()) {
    SCOPED_TRACE(c.path);
    const bool inside = c.landsAt != nullptr;
    EXPECT_EQ(inside, profile::WriteString("s", "k", "v", c.path.c_str()));
    EXPECT_EQ(inside ? "v" : "", Get(c.path));
    EXPECT_EQ(inside ? root_ + "/" + c.landsAt : "", host::ToHostPath(c.path.c_str()));
    char found[sys::kOpenFilePath];
    EXPECT_EQ(inside, files::OpenFileExist(c.path.c_str(), found, sizeof found));
    if (inside) {
      EXPECT_STREQ("C:\\escaped.ini", found);
    }
    EXPECT_EQ(inside, files::FindFirstWithAttributes(c.path.c_str(), kAnyEntry));
    if (inside) {
      EXPECT_EQ("[s]\r\nk=v\r\n", ReadFile(root_ + "/" + c.landsAt));
      ASSERT_EQ(0, unlink((root_ + "/" + c.landsAt).c_str()));
    }
    ExpectOutsideUntouched(c.path);
  }
}

// The drive's listing and look-ups see links as nothing, and no wildcard search leaves it.
// The file and directory calls and the LZ library, on the same paths.
TEST_F(SandboxTest, FileServicesStayInsideTheDrive) {
  ASSERT_TRUE(WriteFile(root_ + "/source.txt", "source"));
  for (const Case& c : EscapingPaths()) {
    if (c.path == "C:\\filelink.ini") continue;  // the link's own entry: below
    SCOPED_TRACE(c.path);
    const bool inside = c.landsAt != nullptr;
    const char* path = c.path.c_str();
    const std::string landed = inside ? root_ + "/" + c.landsAt : std::string();

    EXPECT_EQ(inside, files::MakeDirectory(path));
    EXPECT_EQ(inside ? files::kDirectory : files::kNoAttributes,
              files::ReadAttributes(path) & (inside ? files::kDirectory : ~0u));
    EXPECT_EQ(inside, files::RemoveEmptyDirectory(path));

    files::OwnedFile source(files::OpenForReading("C:\\source.txt"));
    ASSERT_TRUE(source);
    EXPECT_EQ(inside ? files::CopyOutcome::kCopied : files::CopyOutcome::kDestinationRefused,
              files::CopyToFile(source.Get(), path, true));
    if (inside) {
      EXPECT_EQ("source", ReadFile(landed));
    }
    EXPECT_EQ(inside, static_cast<bool>(files::OwnedFile(files::OpenForReading(path))));
    files::FindEntry entry;
    EXPECT_EQ(inside, static_cast<bool>(files::OwnedFind(files::FindFirstEntry(path, &entry))));
    int lz = lzx::Open(path, lzx::kOpenRead);
    EXPECT_EQ(inside, lz >= 0);
    lzx::Close(lz);
    EXPECT_EQ(inside, files::RemoveFile(path));

    char temporary[sys::kMaxPath];
    ASSERT_TRUE(files::MakeTempFileIn("C:\\", temporary));
    EXPECT_EQ(inside, files::MoveReplacing(temporary, path));
    if (inside) {
      EXPECT_EQ("", ReadFile(landed));
      EXPECT_TRUE(files::RemoveFile(path));
    } else {
      EXPECT_TRUE(files::RemoveFile(temporary));
    }
    ExpectOutsideUntouched(c.path);
  }
  // A link leading out is no file to read, expand or write through; deleting or replacing it
  // changes the entry on the drive, not what it points at.
  files::OwnedFile source(files::OpenForReading("C:\\source.txt"));
  for (const char* link : {"C:\\filelink.ini", "C:\\link\\secret.ini"}) {
    EXPECT_FALSE(files::OwnedFile(files::OpenForReading(link))) << link;
    EXPECT_LT(lzx::Open(link, lzx::kOpenRead), 0) << link;
    EXPECT_NE(files::CopyOutcome::kCopied, files::CopyToFile(source.Get(), link, true)) << link;
  }
  char temporary[sys::kMaxPath];
  EXPECT_FALSE(files::MakeTempFileIn("C:\\link", temporary));
  EXPECT_FALSE(files::RemoveFile("C:\\link\\secret.ini"));
  EXPECT_TRUE(files::RemoveFile("C:\\filelink.ini"));
  EXPECT_EQ(std::string(), host::ToHostPath("C:\\link"));
  ExpectOutsideUntouched("links");
}

// With memory files on, the same paths land inside the drive's tree in memory or name nothing; a
// link on the disk holds its name in the tree and is never followed or read; and nothing on the
// disk changes, inside the drive or out of it.
TEST_F(SandboxTest, MemoryFilesStayInsideTheDriveAndOffTheDisk) {
  ASSERT_TRUE(WriteFile(root_ + "/source.txt", "source"));
  const std::vector<std::string> driveBefore = ListDir(root_);
  host::UseMemoryFiles(true);
  for (const Case& c : EscapingPaths()) {
    if (c.path == "C:\\filelink.ini") continue;  // the link's own entry: below
    SCOPED_TRACE(c.path);
    const bool inside = c.landsAt != nullptr;
    const char* path = c.path.c_str();
    EXPECT_EQ(inside, profile::WriteString("s", "k", "v", path));
    EXPECT_EQ(inside ? "v" : "", Get(c.path));
    char found[sys::kOpenFilePath];
    EXPECT_EQ(inside, files::OpenFileExist(path, found, sizeof found));
    EXPECT_EQ(inside, files::FindFirstWithAttributes(path, kAnyEntry));
    int lz = lzx::Open(path, lzx::kOpenRead);
    EXPECT_EQ(inside, lz >= 0);
    lzx::Close(lz);
    EXPECT_EQ(inside, files::RemoveFile(path));
    EXPECT_EQ(inside, files::MakeDirectory(path));
    EXPECT_EQ(inside, files::RemoveEmptyDirectory(path));
    files::OwnedFile source(files::OpenForReading("C:\\source.txt"));
    ASSERT_TRUE(source);
    EXPECT_EQ(inside ? files::CopyOutcome::kCopied : files::CopyOutcome::kDestinationRefused,
              files::CopyToFile(source.Get(), path, true));
    EXPECT_EQ(inside, files::RemoveFile(path));
    ExpectOutsideUntouched(c.path);
  }
  for (const char* link : {"C:\\link", "C:\\tool.exe", "C:\\inner"}) {
    EXPECT_EQ(files::kNoAttributes, files::ReadAttributes(link)) << link;
    EXPECT_FALSE(profile::WriteString("s", "k", "v", link)) << link;
    EXPECT_FALSE(files::MakeDirectory(link)) << link;
    EXPECT_FALSE(host::SetCurrentDirectory(link)) << link;
  }
  EXPECT_FALSE(files::FindFirstWithAttributes("C:\\link\\*.*", kAnyEntry));
  EXPECT_FALSE(files::OwnedFile(files::OpenForReading("C:\\filelink.ini")));
  EXPECT_EQ("", Get("C:\\filelink.ini"));
  // Deleting the link's entry, as on the disk, frees its name in the tree only.
  EXPECT_TRUE(files::RemoveFile("C:\\filelink.ini"));
  EXPECT_TRUE(profile::WriteString("s", "k", "v", "C:\\filelink.ini"));
  host::UseMemoryFiles(false);
  EXPECT_EQ(driveBefore, ListDir(root_));
  ExpectOutsideUntouched("memory files");
}

TEST_F(SandboxTest, SearchesDoNotFollowLinks) {
  for (const char* path : {"C:\\link\\*.*", "C:\\link\\secret.ini", "C:\\filelink.*",
                           "C:\\inner\\*.*", "C:\\..\\outside\\*.*", "C:\\a\\up\\*.ini"}) {
    EXPECT_FALSE(files::FindFirstWithAttributes(path, kAnyEntry)) << path;
    char found[sys::kOpenFilePath];
    EXPECT_FALSE(files::OpenFileExist(path, found, sizeof found)) << path;
  }
  EXPECT_TRUE(files::FindFirstWithAttributes("C:\\*.*", kAnyEntry));
  EXPECT_FALSE(host::SetCurrentDirectory("C:\\link"));
  EXPECT_FALSE(host::SetCurrentDirectory("C:\\inner"));
}

// A program behind a link is not started, recorded or run; one inside the drive runs only when
// the host is told to run programs.
TEST_F(SandboxTest, ProgramsBehindLinksAreNotStarted) {
  ASSERT_TRUE(WriteFile(root_ + "/own.exe", "#!/bin/sh\ntouch '" + root_ + "/ran'\n"));
  ASSERT_EQ(0, chmod((root_ + "/own.exe").c_str(), 0755));
  for (bool run : {false, true}) {
    SCOPED_TRACE(run);
    host::RunHostPrograms(run);
    for (const char* program : {"C:\\tool.exe", "C:\\link\\tool.exe", "C:\\..\\outside\\tool.exe",
                                "\\\\server\\share\\tool.exe"}) {
      shell::ProcessHandle process = nullptr;
      EXPECT_FALSE(shell::Execute(nullptr, program, "", "", &process)) << program;
    }
    shell::ProcessHandle process = nullptr;
    ASSERT_TRUE(shell::Execute(nullptr, "C:\\own.exe", "", "C:\\link", &process));
    while (shell::WaitForProcessOrMessage(process, 1000) != shell::WaitResult::kProcessEnded) {
    }
    shell::CloseProcess(process);
    EXPECT_EQ(run, access((root_ + "/ran").c_str(), F_OK) == 0);
    EXPECT_EQ(1u, host::RecordedLaunches().size()) << "only the first round records";
  }
  ExpectOutsideUntouched("programs");
}

// The runner's own profile (its answers) is found and read by its exact name alone: writing it,
// deleting it or searching for it reaches nothing, and each one kept has a name of its own.
TEST_F(SandboxTest, PrivateProfileIsOnlyReadByItsName) {
  const std::vector<std::string> before = ListDir(root_);
  const std::string name = host::KeepPrivateProfile("[s]\nk=v\n");
  char full[sys::kOpenFilePath];
  ASSERT_TRUE(files::OpenFileExist(name.c_str(), full, sizeof full));
  EXPECT_EQ(name, full);
  EXPECT_FALSE(profile::WriteString("s", "k", "forged", name.c_str()));
  EXPECT_FALSE(files::RemoveFile(name.c_str()));
  EXPECT_FALSE(files::FindFirstWithAttributes(name.c_str(), kAnyEntry));
  EXPECT_EQ("v", Get(name));
  EXPECT_EQ(before, ListDir(root_));
  ExpectOutsideUntouched("private profile");

  const std::string next = host::KeepPrivateProfile("[s]\nk=next\n");
  EXPECT_NE(name, next);
  EXPECT_EQ("", Get(name));
  EXPECT_EQ("next", Get(next));
  host::ResetPlatform();
  EXPECT_EQ("", Get(next));
}

}  // namespace
