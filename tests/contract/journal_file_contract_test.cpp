// The file services the install journal relies on, the same on both platforms: a journal opened
// new or again, appended to, read back from a position and cut; and a rename that never writes
// over a file that is there.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "tests/contract/contract_fixture.h"

namespace {

std::string ReadRest(FileHandle file) {
  std::string text;
  char buffer[64];
  for (long got; (got = files::ReadBytes(file, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  return text;
}

TEST(JournalFileContract, WritesReadsBackFromAPositionAndCuts) {
  contract::Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  std::string path = scratch.File("journal.ini");
  FileHandle file = files::OpenForAppending(path.c_str(), true);
  ASSERT_NE(file, nullptr);
  // A second creation fails: something is there now.
  EXPECT_EQ(files::OpenForAppending(path.c_str(), true), nullptr);
  EXPECT_TRUE(files::WriteBytes(file, "first\r\n", 7));
  EXPECT_TRUE(files::WriteBytes(file, "second\r\n", 8));
  uint32_t size = 0;
  ASSERT_TRUE(files::SizeOf(file, &size));
  EXPECT_EQ(size, 15u);
  ASSERT_TRUE(files::SeekTo(file, 7));
  EXPECT_EQ(ReadRest(file), "second\r\n");
  // A read to the end leaves the position there, where the next write goes.
  EXPECT_TRUE(files::WriteBytes(file, "third", 5));
  ASSERT_TRUE(files::TruncateAt(file, 7));
  EXPECT_TRUE(files::WriteBytes(file, "+", 1));
  files::CloseFile(file);
  EXPECT_EQ(contract::ReadBytes(path), "first\r\n+");

  file = files::OpenForAppending(path.c_str(), false);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadRest(file), "first\r\n+");
  EXPECT_TRUE(files::WriteBytes(file, "again", 5));
  files::CloseFile(file);
  EXPECT_EQ(contract::ReadBytes(path), "first\r\n+again");
  EXPECT_EQ(files::OpenForAppending(scratch.File("missing.ini").c_str(), false), nullptr);
}

TEST(JournalFileContract, MoveNewNeverWritesOverAFile) {
  contract::Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  std::string from = scratch.File("from.txt");
  std::string to = scratch.File("to.txt");
  ASSERT_TRUE(contract::WriteBytes(from, "new"));
  ASSERT_TRUE(contract::WriteBytes(to, "kept"));
  EXPECT_FALSE(files::MoveNew(from.c_str(), to.c_str()));
  EXPECT_EQ(contract::ReadBytes(to), "kept");
  EXPECT_EQ(contract::ReadBytes(from), "new");
  contract::RemoveFile(to);
  EXPECT_TRUE(files::MoveNew(from.c_str(), to.c_str()));
  EXPECT_EQ(contract::ReadBytes(to), "new");
  EXPECT_EQ(contract::ReadBytes(from), "<missing>");
}

}  // namespace
