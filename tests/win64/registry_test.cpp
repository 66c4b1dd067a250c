// The registry service against Wine's registry, under HKCU\Software\TallowTests.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "tests/win64/win_test_support.h"

namespace {

void DeleteTree(reg::Key parent, const std::string& subkey) {
  reg::Key key;
  if (reg::OpenKey(parent, subkey.c_str(), &key) != reg::kSuccess) return;
  char name[256];
  while (reg::EnumKey(key, 0, name, sizeof(name)) == reg::kSuccess) DeleteTree(key, name);
  reg::CloseKey(key);
  reg::DeleteKey(parent, subkey.c_str());
}

// Each test works below its own key, removed with everything under it at the end.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = "Software\\TallowTests\\" + UniqueName("run");
    ASSERT_EQ(reg::CreateKey(reg::kCurrentUser, path_.c_str(), &base_), reg::kSuccess);
  }
  void TearDown() override {
    reg::CloseKey(base_);
    DeleteTree(reg::kCurrentUser, path_);
    reg::Key parent;
    if (reg::OpenKey(reg::kCurrentUser, "Software\\TallowTests", &parent) == reg::kSuccess) {
      char name[256];
      bool empty = reg::EnumKey(parent, 0, name, sizeof(name)) == reg::kNoMoreItems;
      reg::CloseKey(parent);
      if (empty) reg::DeleteKey(reg::kCurrentUser, "Software\\TallowTests");
    }
  }

  long SetText(reg::Key key, const char* name, const char* text) {
    return reg::SetValue(key, name, reg::kTypeSz, text, static_cast<uint32_t>(strlen(text) + 1));
  }

  std::string path_;
  reg::Key base_ = 0;
};

TEST_F(Registry, CreateMakesEveryMissingKeyAndOpenFindsThem) {
  reg::Key deep;
  ASSERT_EQ(reg::CreateKey(base_, "one\\two\\three", &deep), reg::kSuccess);
  reg::CloseKey(deep);
  reg::Key middle;
  ASSERT_EQ(reg::OpenKey(reg::kCurrentUser, (path_ + "\\one\\two").c_str(), &middle),
            reg::kSuccess);
  reg::CloseKey(middle);
  // Creating an existing key opens it.
  ASSERT_EQ(reg::CreateKey(base_, "one", &middle), reg::kSuccess);
  reg::CloseKey(middle);

  reg::Key missing = 123;
  EXPECT_EQ(reg::OpenKey(base_, "none", &missing), reg::kFileNotFound);
  EXPECT_EQ(missing, 0u);
}

TEST_F(Registry, TextAndNumberValuesReadBackWithTheirTypes) {
  ASSERT_EQ(SetText(base_, "Path", "c:\\program files\\app"), reg::kSuccess);
  uint32_t number = 0x12345678;
  ASSERT_EQ(reg::SetValue(base_, "Count", reg::kTypeDword, &number, 4), reg::kSuccess);

  char data[260];
  uint32_t type = 0, size = sizeof(data);
  ASSERT_EQ(reg::QueryValue(base_, "PATH", &type, data, &size), reg::kSuccess);
  EXPECT_EQ(type, reg::kTypeSz);
  EXPECT_EQ(size, 21u);
  EXPECT_STREQ(data, "c:\\program files\\app");

  uint32_t read = 0;
  size = 4;
  ASSERT_EQ(reg::QueryValue(base_, "Count", &type, &read, &size), reg::kSuccess);
  EXPECT_EQ(type, reg::kTypeDword);
  EXPECT_EQ(read, 0x12345678u);

  // A value of one type is replaced by a value of another.
  ASSERT_EQ(SetText(base_, "Count", "now text"), reg::kSuccess);
  size = sizeof(data);
  ASSERT_EQ(reg::QueryValue(base_, "Count", &type, data, &size), reg::kSuccess);
  EXPECT_EQ(type, reg::kTypeSz);
  EXPECT_STREQ(data, "now text");
}

TEST_F(Registry, NullAndEmptyNamesBothNameTheUnnamedValue) {
  ASSERT_EQ(SetText(base_, nullptr, "default"), reg::kSuccess);
  char data[32];
  uint32_t type, size = sizeof(data);
  ASSERT_EQ(reg::QueryValue(base_, "", &type, data, &size), reg::kSuccess);
  EXPECT_STREQ(data, "default");
  ASSERT_EQ(SetText(base_, "", "replaced"), reg::kSuccess);
  size = sizeof(data);
  ASSERT_EQ(reg::QueryValue(base_, nullptr, &type, data, &size), reg::kSuccess);
  EXPECT_STREQ(data, "replaced");
}

TEST_F(Registry, QueryReportsMissingValuesAndDataThatDoesNotFit) {
  ASSERT_EQ(SetText(base_, "Long", "0123456789"), reg::kSuccess);
  char data[8];
  uint32_t type, size = sizeof(data);
  EXPECT_EQ(reg::QueryValue(base_, "Long", &type, data, &size), reg::kMoreData);
  EXPECT_EQ(size, 11u);
  size = sizeof(data);
  EXPECT_EQ(reg::QueryValue(base_, "Absent", &type, data, &size), reg::kFileNotFound);
}

TEST_F(Registry, DeleteValueAndDeleteKey) {
  ASSERT_EQ(SetText(base_, "Gone", "x"), reg::kSuccess);
  EXPECT_EQ(reg::DeleteValue(base_, "gone"), reg::kSuccess);
  EXPECT_EQ(reg::DeleteValue(base_, "gone"), reg::kFileNotFound);

  reg::Key child;
  ASSERT_EQ(reg::CreateKey(base_, "child", &child), reg::kSuccess);
  ASSERT_EQ(SetText(child, "v", "with a value"), reg::kSuccess);
  reg::CloseKey(child);
  EXPECT_EQ(reg::DeleteKey(base_, "CHILD"), reg::kSuccess);
  EXPECT_EQ(reg::OpenKey(base_, "child", &child), reg::kFileNotFound);
  EXPECT_NE(reg::DeleteKey(base_, "child"), reg::kSuccess);
}

TEST_F(Registry, EnumKeyWalksSubkeysAndReportsTheEndAndNamesTooLong) {
  for (const char* name : {"a", "bb", "a_much_longer_name"}) {
    reg::Key key;
    ASSERT_EQ(reg::CreateKey(base_, name, &key), reg::kSuccess);
    reg::CloseKey(key);
  }
  char name[128];
  std::string seen;
  uint32_t index = 0;
  while (reg::EnumKey(base_, index, name, sizeof(name)) == reg::kSuccess) {
    seen += std::string(name) + ";";
    ++index;
  }
  EXPECT_EQ(seen, "a;a_much_longer_name;bb;");
  EXPECT_EQ(reg::EnumKey(base_, 3, name, sizeof(name)), reg::kNoMoreItems);
  EXPECT_STREQ(name, "");

  // The size counts characters including the terminating NUL; a failed read leaves no name.
  EXPECT_EQ(reg::EnumKey(base_, 1, name, 18), reg::kMoreData);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(reg::EnumKey(base_, 1, name, 19), reg::kSuccess);
  EXPECT_STREQ(name, "a_much_longer_name");

  // After a deletion, index 0 names the next remaining subkey.
  ASSERT_EQ(reg::DeleteKey(base_, "a"), reg::kSuccess);
  ASSERT_EQ(reg::EnumKey(base_, 0, name, sizeof(name)), reg::kSuccess);
  EXPECT_STREQ(name, "a_much_longer_name");
}

TEST_F(Registry, EnumValueTellsWhetherAKeyHasValues) {
  char name[128];
  EXPECT_EQ(reg::EnumValue(base_, 0, name, sizeof(name)), reg::kNoMoreItems);
  ASSERT_EQ(SetText(base_, "First", "1"), reg::kSuccess);
  ASSERT_EQ(reg::EnumValue(base_, 0, name, sizeof(name)), reg::kSuccess);
  EXPECT_STREQ(name, "First");
  EXPECT_EQ(reg::EnumValue(base_, 1, name, sizeof(name)), reg::kNoMoreItems);
}

TEST_F(Registry, RootKeysOpenTheirWellKnownSubkeysAndSurviveClosing) {
  struct Case {
    reg::Key root;
    const char* subkey;
  } cases[] = {
      {reg::kClassesRoot, "CLSID"},
      {reg::kCurrentUser, "Software"},
      {reg::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion"},
      {reg::kUsers, ".DEFAULT"},
  };
  for (const Case& c : cases) {
    reg::Key key;
    ASSERT_EQ(reg::OpenKey(c.root, c.subkey, &key), reg::kSuccess) << c.subkey;
    reg::CloseKey(key);
    reg::CloseKey(c.root);
    ASSERT_EQ(reg::OpenKey(c.root, c.subkey, &key), reg::kSuccess) << c.subkey;
    reg::CloseKey(key);
  }
  reg::Key current;
  ASSERT_EQ(
      reg::OpenKey(reg::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", &current),
      reg::kSuccess);
  char data[260];
  uint32_t type, size = sizeof(data);
  EXPECT_EQ(reg::QueryValue(current, "ProgramFilesDir", &type, data, &size), reg::kSuccess);
  EXPECT_EQ(type, reg::kTypeSz);
  EXPECT_NE(data[0], '\0');
  reg::CloseKey(current);
}

}  // namespace
