// The host's own side of the registry service, beyond the contract it shares with Windows
// (tests/contract/): the refusals tests ask for, a reset, the limits Wine does not enforce,
// the enumeration orders where Wine differs from Windows, and the cost of deep keys.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/host/host_platform.h"
#include "platform/registry.h"

namespace {

class RegistryServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { host::ResetPlatform(); }
  void TearDown() override {
    for (reg::Key key : opened_) reg::CloseKey(key);
  }

  reg::Key Create(reg::Key root, const char* path) {
    reg::Key key = reg::Key::kNone;
    EXPECT_EQ(reg::kSuccess, reg::CreateKey(root, path, &key)) << path;
    opened_.push_back(key);
    return key;
  }
  long Open(reg::Key root, const char* path, reg::Key* key) {
    *key = static_cast<reg::Key>(12345);
    long status = reg::OpenKey(root, path, key);
    if (status == reg::kSuccess) opened_.push_back(*key);
    return status;
  }
  bool Exists(reg::Key root, const char* path) {
    reg::Key key;
    return Open(root, path, &key) == reg::kSuccess;
  }
  std::vector<std::string> Subkeys(reg::Key key) {
    std::vector<std::string> names;
    char name[260];
    for (uint32_t i = 0; reg::EnumKey(key, i, name, sizeof name) == reg::kSuccess; ++i) {
      names.push_back(name);
    }
    return names;
  }
  void SetText(reg::Key key, const char* name, const char* text) {
    ASSERT_EQ(reg::kSuccess, reg::SetValue(key, name, reg::kTypeSz, text,
                                           static_cast<uint32_t>(strlen(text) + 1)));
  }

  std::vector<reg::Key> opened_;
};

TEST_F(RegistryServiceTest, DeniedKeyAndItsSubtreeAreRefused) {
  reg::Key software = Create(reg::kLocalMachine, "Software");
  Create(reg::kLocalMachine, "Software\\Locked\\Inner");
  Create(reg::kLocalMachine, "Software\\LockedOut");
  host::DenyRegistryKey("hkey_local_machine\\SOFTWARE\\locked\\", true);

  reg::Key key;
  EXPECT_EQ(reg::kAccessDenied, Open(reg::kLocalMachine, "Software\\Locked", &key));
  EXPECT_EQ(reg::kAccessDenied, Open(software, "Locked\\Inner", &key));
  EXPECT_EQ(reg::kAccessDenied, reg::CreateKey(reg::kLocalMachine, "Software\\Locked", &key));
  EXPECT_EQ(reg::kAccessDenied, reg::CreateKey(software, "Locked\\New", &key));
  EXPECT_EQ(reg::kAccessDenied, reg::DeleteKey(software, "Locked\\Inner"));
  EXPECT_EQ(reg::kAccessDenied, reg::DeleteKey(software, "Locked"));
  // A name that merely begins the same is not inside the denied key.
  EXPECT_EQ(reg::kSuccess, Open(reg::kLocalMachine, "Software\\LockedOut", &key));
  EXPECT_EQ(reg::kSuccess, reg::DeleteKey(software, "LockedOut"));
  // The parent still lists it.
  EXPECT_EQ(std::vector<std::string>{"Locked"}, Subkeys(software));

  host::DenyRegistryKey("HKEY_LOCAL_MACHINE\\Software\\Locked", false);
  EXPECT_EQ(reg::kSuccess, Open(software, "Locked\\Inner", &key));
  EXPECT_FALSE(Exists(software, "Locked\\New"));
}

// Wine orders subkeys by their lower-case form instead, and puts "_under" before "a".
TEST_F(RegistryServiceTest, SubkeysEnumerateSortedLikeWindows) {
  reg::Key parent = Create(reg::kClassesRoot, "Parent");
  for (const char* name : {"beta", "_under", "Alpha", "gamma", "ALPHA2", "a"}) {
    Create(parent, name);
  }
  // Compared in upper case, so '_' sorts after the letters.
  EXPECT_EQ((std::vector<std::string>{"a", "Alpha", "ALPHA2", "beta", "gamma", "_under"}),
            Subkeys(parent));

  // Deleting index 0 moves the next one to index 0.
  char name[16];
  ASSERT_EQ(reg::kSuccess, reg::DeleteKey(parent, "a"));
  ASSERT_EQ(reg::kSuccess, reg::EnumKey(parent, 0, name, sizeof name));
  EXPECT_STREQ("Alpha", name);
  EXPECT_EQ(reg::kNoMoreItems, reg::EnumKey(parent, 5, name, sizeof name));
  EXPECT_EQ(reg::kNoMoreItems, reg::EnumKey(parent, 1000, name, sizeof name));
}

// Wine enumerates values sorted by name instead.
TEST_F(RegistryServiceTest, ValuesEnumerateInCreationOrder) {
  reg::Key key = Create(reg::kCurrentUser, "K");
  SetText(key, "zeta", "1");
  SetText(key, nullptr, "unnamed");
  SetText(key, "Alpha", "2");
  SetText(key, "ZETA", "replaced, keeps its place");
  std::vector<std::string> names;
  char name[128];
  uint32_t index = 0;
  for (; reg::EnumValue(key, index, name, sizeof name) == reg::kSuccess; ++index) {
    names.push_back(name);
  }
  EXPECT_EQ((std::vector<std::string>{"zeta", "", "Alpha"}), names);
  EXPECT_EQ(reg::kNoMoreItems, reg::EnumValue(key, index, name, sizeof name));
}

// Windows counts 512 levels from the top of its registry, where each root sits a few levels
// down; Wine has no such limit. A path that would go deeper creates nothing of it.
TEST_F(RegistryServiceTest, KeysGoAtMost512LevelsDeep) {
  struct Case {
    reg::Key root;
    size_t deepest;  // levels below the root
  } cases[] = {
      {reg::kClassesRoot, 508},
      {reg::kCurrentUser, 509},
      {reg::kLocalMachine, 510},
      {reg::kUsers, 510},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uintptr_t>(c.root));
    // Made 30 levels per call, the deepest key first, then one more level below it.
    reg::Key key = c.root;
    for (size_t level = 0; level < c.deepest; level += 30) {
      std::string path = "k";
      for (size_t more = 1; more < std::min<size_t>(30, c.deepest - level); ++more) path += "\\k";
      key = Create(key, path.c_str());
    }
    reg::Key below = static_cast<reg::Key>(1);
    EXPECT_EQ(reg::kInvalidParameter, reg::CreateKey(key, "one more", &below));
    EXPECT_EQ(reg::Key::kNone, below);
    EXPECT_TRUE(Subkeys(key).empty());
    // A path that would pass the limit further down creates nothing on the way.
    reg::Key shallow = Create(c.root, "shallow");
    std::string tooDeep = "a";
    for (size_t level = 1; level < c.deepest; ++level) tooDeep += "\\a";
    EXPECT_EQ(reg::kInvalidParameter, reg::CreateKey(shallow, tooDeep.c_str(), &below));
    EXPECT_TRUE(Subkeys(shallow).empty());
    // Values still go on the deepest key, and it opens.
    SetText(key, "v", "deepest");
    EXPECT_TRUE(Exists(key, ""));
  }
}

// The cost of an open grows with the names it is given, not with the depth it starts from:
// printed, not asserted.
TEST_F(RegistryServiceTest, DeepKeyOpenCost) {
  std::string path = "Deep";
  reg::Key key = Create(reg::kCurrentUser, "Deep");
  for (int level = 1; level < 509; ++level) {
    key = Create(key, "k");
    path += "\\k";
  }
  reg::Key parent = Create(reg::kCurrentUser, path.substr(0, path.rfind('\\')).c_str());
  const int kOpens = 20000;
  auto time = [&](reg::Key from, const char* subkey) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kOpens; ++i) {
      reg::Key opened;
      EXPECT_EQ(reg::kSuccess, reg::OpenKey(from, subkey, &opened));
      reg::CloseKey(opened);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           kOpens * 1e6;
  };
  double full = time(reg::kCurrentUser, path.c_str());
  double oneName = time(parent, "k");
  printf(
      "[ figures  ] 509 levels deep: %.2f us per open of the full path, %.2f us per open of "
      "one name below level 508\n",
      full, oneName);
}

TEST_F(RegistryServiceTest, ResetEmptiesTheRegistryAndEndsHandles) {
  reg::Key key = Create(reg::kCurrentUser, "Software\\Gone");
  host::ResetPlatform();
  EXPECT_FALSE(Exists(reg::kCurrentUser, "Software"));
  EXPECT_NE(reg::kSuccess, reg::SetValue(key, "v", reg::kTypeSz, "", 1));
}

}  // namespace
