// The host's own side of the profile service, beyond the contract it shares with Windows
// (tests/contract/): the refusals tests ask for, file permissions, the parsed-file cache, and
// files that are not plain files.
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

  // The value of section/key in a file named by its Windows path.
  std::string Get(const char* section, const char* key, const char* file = "C:\\test.ini") {
    char buffer[256];
    profile::GetString(section, key, buffer, sizeof buffer, file);
    return buffer;
  }

  TempDir dir_;
  std::string file_;  // C:\test.ini on the host
};

TEST_F(ProfileServiceTest, RefusedWriteLeavesFileExactlyAsItWas) {
  struct Case {
    const char* name;
    const char* file;                                // the Windows path written to
    bool exists;                                     // an INI file is there beforehand
    std::function<void(const std::string&)> refuse;  // sets up the refusal on the host path
  } cases[] = {
      {"denied", "C:\\test.ini", true,
       [](const std::string&) { host::DenyProfileWrites("C:\\test.ini", true); }},
      {"denied by another spelling", "C:\\WINDOWS\\app.ini", true,
       [](const std::string&) { host::DenyProfileWrites("c:\\Windows\\.\\App.ini", true); }},
      {"directory in its place", "C:\\place.ini", false,
       [](const std::string& path) { ASSERT_TRUE(MakeDir(path)); }},
  };
  for (const Case& c : cases) {
    host::ResetPlatform();
    host::MapDrive('C', dir_.path());
    std::string hostPath = host::ToHostPath(c.file);
    if (c.exists) {
      ASSERT_TRUE(WriteFile(hostPath, "; keep me\r\n[s]\r\nk=old\r\n"));
    }
    c.refuse(hostPath);
    std::string before = ReadFile(hostPath);
    EXPECT_FALSE(profile::WriteString("s", "k", "new", c.file)) << c.name;
    EXPECT_FALSE(profile::WriteString("t", "k", "new", c.file)) << c.name;
    EXPECT_EQ(before, ReadFile(hostPath)) << c.name;
    if (c.exists) {
      EXPECT_EQ("old", Get("s", "k", c.file)) << c.name;
    }
  }
  // No temporary file was left behind anywhere.
  EXPECT_EQ((std::vector<std::string>{"WINDOWS", "place.ini", "test.ini"}), ListDir(dir_.path()));
  EXPECT_EQ(std::vector<std::string>{"app.ini"}, ListDir(dir_ / "WINDOWS"));
  EXPECT_TRUE(ListDir(dir_ / "place.ini").empty());

  // Lifting the refusal makes the file writable again.
  host::DenyProfileWrites("C:\\test.ini", true);
  EXPECT_FALSE(profile::WriteString("s", "k", "refused", "C:\\test.ini"));
  host::DenyProfileWrites("C:\\test.ini", false);
  EXPECT_TRUE(profile::WriteString("s", "k", "allowed", "C:\\test.ini"));
  EXPECT_EQ("allowed", Get("s", "k"));
}

TEST_F(ProfileServiceTest, WriteKeepsFilePermissions) {
  ASSERT_TRUE(WriteFile(file_, "[s]\nk=1\n"));
  ASSERT_EQ(0, chmod(file_.c_str(), 0640));
  EXPECT_TRUE(profile::WriteString("s", "k", "2", "C:\\test.ini"));
  struct stat info;
  ASSERT_EQ(0, stat(file_.c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 07777);
}

TEST_F(ProfileServiceTest, BareFileNameFollowsTheWindowsDirectory) {
  ASSERT_TRUE(MakeDir(dir_ / "other"));
  host::MapDrive('D', dir_ / "other");
  host::SetWindowsDirectory("D:\\");
  EXPECT_TRUE(profile::WriteString("s", "k", "moved", "new.ini"));
  EXPECT_EQ("[s]\r\nk=moved\r\n", ReadFile(dir_ / "other/new.ini"));
  EXPECT_EQ("moved", Get("s", "k", "NEW.INI"));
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
  EXPECT_TRUE(profile::WriteString("s", "k", "nine", "C:\\test.ini"));
  EXPECT_EQ("nine", Get("s", "k"));
  ASSERT_EQ(0, unlink(file_.c_str()));
  EXPECT_EQ("", Get("s", "k"));
}

TEST_F(ProfileServiceTest, WriteIntoABinaryFileKeepsEveryByteItDoesNotTouch) {
  std::string binary;
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245 + 12345;
    const char alphabet[] = {'\0', '[', ']', '=', '\n', '\r', ';', '"', 'a', 'b', ' ', '\xff'};
    binary += alphabet[(seed >> 16) % sizeof alphabet];
  }
  ASSERT_TRUE(WriteFile(file_, binary));
  EXPECT_TRUE(profile::WriteString("new section", "k", "v", "C:\\test.ini"));
  EXPECT_EQ(binary, ReadFile(file_).substr(0, binary.size()));
  EXPECT_EQ("v", Get("new section", "k"));
}

TEST_F(ProfileServiceTest, FifoInPlaceOfFileDoesNotHang) {
  ASSERT_EQ(0, mkfifo(file_.c_str(), 0644));
  EXPECT_EQ("", Get("s", "k"));
  EXPECT_FALSE(profile::WriteString("s", "k", "v", "C:\\test.ini"));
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
