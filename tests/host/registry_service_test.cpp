// The registry service on the host registry tree: key paths, refusals, deletion, enumeration
// order and the size rules of queries and enumerations.
#include <gtest/gtest.h>
#include <string.h>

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
    reg::Key key = 0;
    EXPECT_EQ(reg::kSuccess, reg::CreateKey(root, path, &key)) << path;
    opened_.push_back(key);
    return key;
  }
  long Open(reg::Key root, const char* path, reg::Key* key) {
    *key = 12345;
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

TEST_F(RegistryServiceTest, CreateMakesEveryMissingKeyAndKeepsItsSpelling) {
  reg::Key deep = Create(reg::kCurrentUser, "Software\\Vendor\\Product\\1.0");
  EXPECT_NE(0u, deep);
  for (const char* path : {"Software", "software\\VENDOR", "SOFTWARE\\vendor\\product\\1.0"}) {
    EXPECT_TRUE(Exists(reg::kCurrentUser, path)) << path;
  }
  EXPECT_FALSE(Exists(reg::kLocalMachine, "Software")) << "created under the wrong root";

  // Opening with other letter case reaches the same key, which keeps its first spelling.
  Create(reg::kCurrentUser, "SOFTWARE\\VENDOR\\Other");
  reg::Key software;
  ASSERT_EQ(reg::kSuccess, Open(reg::kCurrentUser, "software", &software));
  EXPECT_EQ(std::vector<std::string>{"Vendor"}, Subkeys(software));
  reg::Key vendor = Create(software, "vendor");
  EXPECT_EQ((std::vector<std::string>{"Other", "Product"}), Subkeys(vendor));

  // A value written through one handle is read through another.
  SetText(deep, "Path", "C:\\Program");
  reg::Key again = Create(reg::kCurrentUser, "Software\\Vendor\\Product\\1.0\\");
  char data[32];
  uint32_t size = sizeof data;
  EXPECT_EQ(reg::kSuccess, reg::QueryValue(again, "path", nullptr, data, &size));
  EXPECT_STREQ("C:\\Program", data);
}

TEST_F(RegistryServiceTest, OpenFailsForMissingKeysAndBadPaths) {
  Create(reg::kLocalMachine, "Software\\A");
  struct Case {
    const char* path;
    long expected;  // 0 = success, -1 = any failure
  } cases[] = {
      {"Software\\A", reg::kSuccess},
      {"Software\\A\\", reg::kSuccess},
      {"Software\\B", reg::kFileNotFound},
      {"Missing\\A", reg::kFileNotFound},
      {"Software\\A\\Deeper", reg::kFileNotFound},
      {"\\Software", -1},
      {"Software\\\\A", -1},
  };
  for (const Case& c : cases) {
    reg::Key key;
    long status = Open(reg::kLocalMachine, c.path, &key);
    if (c.expected >= 0) {
      EXPECT_EQ(c.expected, status) << c.path;
    } else {
      EXPECT_NE(reg::kSuccess, status) << c.path;
    }
    if (status != reg::kSuccess) {
      EXPECT_EQ(0u, key) << c.path;
    }
  }
  EXPECT_EQ((std::vector<std::string>{"A"}), Subkeys(Create(reg::kLocalMachine, "Software")))
      << "a failed open created something";
}

TEST_F(RegistryServiceTest, EmptySubkeyOpensTheKeyItselfAndRootsCloseHarmlessly) {
  reg::Key root;
  ASSERT_EQ(reg::kSuccess, Open(reg::kUsers, "", &root));
  EXPECT_EQ(reg::kUsers, root);
  EXPECT_EQ(reg::kSuccess, reg::CloseKey(reg::kUsers));
  EXPECT_EQ(reg::kSuccess, reg::CloseKey(reg::kUsers));

  reg::Key key = Create(reg::kUsers, ".DEFAULT");
  reg::Key same;
  ASSERT_EQ(reg::kSuccess, Open(key, nullptr, &same));
  SetText(same, "", "through the second handle");
  char data[64];
  uint32_t size = sizeof data;
  EXPECT_EQ(reg::kSuccess, reg::QueryValue(key, nullptr, nullptr, data, &size));
  EXPECT_STREQ("through the second handle", data);

  // A closed handle is dead; closing it again fails without harm.
  reg::Key extra;
  ASSERT_EQ(reg::kSuccess, reg::OpenKey(key, "", &extra));
  EXPECT_EQ(reg::kSuccess, reg::CloseKey(extra));
  EXPECT_NE(reg::kSuccess, reg::CloseKey(extra));
  EXPECT_NE(reg::kSuccess, reg::SetValue(extra, "x", reg::kTypeSz, "", 1));
}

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

TEST_F(RegistryServiceTest, DeleteKeyRefusesKeyWithSubkeysAndTakesValuesAlong) {
  reg::Key parent = Create(reg::kCurrentUser, "Software\\Parent");
  reg::Key child = Create(parent, "Child");
  SetText(child, "v", "1");
  SetText(parent, "v", "1");
  reg::Key software = Create(reg::kCurrentUser, "Software");

  EXPECT_EQ(reg::kAccessDenied, reg::DeleteKey(software, "Parent"));
  EXPECT_TRUE(Exists(software, "Parent\\Child"));
  EXPECT_EQ(reg::kSuccess, reg::DeleteKey(software, "parent\\CHILD"));
  EXPECT_EQ(reg::kFileNotFound, reg::DeleteKey(software, "Parent\\Child"));
  EXPECT_EQ(reg::kSuccess, reg::DeleteKey(reg::kCurrentUser, "Software\\Parent"));
  EXPECT_FALSE(Exists(software, "Parent"));
  EXPECT_NE(reg::kSuccess, reg::DeleteKey(reg::kCurrentUser, ""));

  reg::Key recreated = Create(software, "Parent");
  char name[16];
  EXPECT_EQ(reg::kNoMoreItems, reg::EnumValue(recreated, 0, name, sizeof name));
}

TEST_F(RegistryServiceTest, HandleOfDeletedKeyFailsWithoutHarm) {
  reg::Key software = Create(reg::kCurrentUser, "Software");
  reg::Key doomed = Create(software, "Doomed");
  SetText(doomed, "v", "1");
  ASSERT_EQ(reg::kSuccess, reg::DeleteKey(software, "Doomed"));

  char buffer[16];
  uint32_t size = sizeof buffer;
  reg::Key sub;
  EXPECT_NE(reg::kSuccess, reg::QueryValue(doomed, "v", nullptr, buffer, &size));
  EXPECT_NE(reg::kSuccess, reg::SetValue(doomed, "v", reg::kTypeSz, "2", 2));
  EXPECT_NE(reg::kSuccess, reg::EnumValue(doomed, 0, buffer, sizeof buffer));
  EXPECT_NE(reg::kSuccess, reg::CreateKey(doomed, "Sub", &sub));
  EXPECT_FALSE(Exists(software, "Doomed"));

  // A new key of the same name is another key: the old handle does not reach it.
  reg::Key reborn = Create(software, "Doomed");
  SetText(reborn, "v", "new");
  EXPECT_NE(reg::kSuccess, reg::QueryValue(doomed, "v", nullptr, buffer, &size));

  for (reg::Key bogus : {reg::Key{0}, reg::Key{12345}, reg::Key{0x80000004u}}) {
    EXPECT_NE(reg::kSuccess, reg::OpenKey(bogus, "x", &sub));
    EXPECT_NE(reg::kSuccess, reg::EnumKey(bogus, 0, buffer, sizeof buffer));
  }
}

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

TEST_F(RegistryServiceTest, EnumerationNameMustFitWithItsNul) {
  reg::Key key = Create(reg::kCurrentUser, "K");
  Create(key, "Alpha");
  SetText(key, "Value", "x");
  struct Case {
    uint32_t size;
    long expected;
  } cases[] = {{0, reg::kMoreData}, {5, reg::kMoreData}, {6, reg::kSuccess}, {128, reg::kSuccess}};
  for (const Case& c : cases) {
    char name[128];
    memset(name, '#', sizeof name);
    EXPECT_EQ(c.expected, reg::EnumKey(key, 0, name, c.size)) << c.size;
    if (c.expected == reg::kSuccess) {
      EXPECT_STREQ("Alpha", name);
    } else {
      EXPECT_EQ('#', name[0]) << "a name that does not fit is not written";
    }
    EXPECT_EQ(c.expected, reg::EnumValue(key, 0, name, c.size)) << c.size;
  }
}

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

TEST_F(RegistryServiceTest, ValuesKeepTypeAndBytesAndReportSizes) {
  reg::Key key = Create(reg::kLocalMachine, "Software\\Values");
  const uint32_t number = 0xfffffffeu;
  const unsigned char blob[] = {0, 1, 2, 0xff};
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Number", reg::kTypeDword, &number, 4));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Blob", reg::kTypeBinary, blob, sizeof blob));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Bare", reg::kTypeSz, "abc", 3));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Empty", reg::kTypeSz, "", 1));
  SetText(key, "", "default");

  struct Case {
    const char* name;
    uint32_t type;
    std::string data;
  } cases[] = {
      {"number", reg::kTypeDword, std::string("\xfe\xff\xff\xff", 4)},
      {"BLOB", reg::kTypeBinary, std::string("\0\1\2\xff", 4)},
      {"Bare", reg::kTypeSz, "abc"},  // stored without a terminating zero, as given
      {"Empty", reg::kTypeSz, std::string("\0", 1)},
      {nullptr, reg::kTypeSz, std::string("default\0", 8)},
  };
  for (const Case& c : cases) {
    const char* label = c.name ? c.name : "(unnamed)";
    const uint32_t needed = static_cast<uint32_t>(c.data.size());
    uint32_t type = 99, size = 0;
    // Without a buffer: the type and the size.
    EXPECT_EQ(reg::kSuccess, reg::QueryValue(key, c.name, &type, nullptr, &size)) << label;
    EXPECT_EQ(c.type, type) << label;
    EXPECT_EQ(needed, size) << label;
    // Too small: kMoreData and the size needed.
    char data[16];
    size = needed - 1;
    EXPECT_EQ(reg::kMoreData, reg::QueryValue(key, c.name, &type, data, &size)) << label;
    EXPECT_EQ(needed, size) << label;
    // Exactly the size: the bytes.
    size = needed;
    EXPECT_EQ(reg::kSuccess, reg::QueryValue(key, c.name, &type, data, &size)) << label;
    EXPECT_EQ(c.data, std::string(data, size)) << label;
  }

  // A value of one type is replaced by a value of another.
  SetText(key, "NUMBER", "now text");
  uint32_t type = 0;
  ASSERT_EQ(reg::kSuccess, reg::QueryValue(key, "Number", &type, nullptr, nullptr));
  EXPECT_EQ(reg::kTypeSz, type);

  uint32_t size = 16;
  char data[16];
  EXPECT_EQ(reg::kFileNotFound, reg::QueryValue(key, "Missing", &type, data, &size));
  EXPECT_EQ(reg::kFileNotFound, reg::DeleteValue(key, "Missing"));
  EXPECT_EQ(reg::kSuccess, reg::DeleteValue(key, "bare"));
  EXPECT_EQ(reg::kFileNotFound, reg::QueryValue(key, "Bare", &type, data, &size));
  EXPECT_EQ(reg::kSuccess, reg::DeleteValue(key, ""));
  EXPECT_EQ(reg::kFileNotFound, reg::QueryValue(key, nullptr, &type, data, &size));
}

TEST_F(RegistryServiceTest, ResetEmptiesTheRegistryAndEndsHandles) {
  reg::Key key = Create(reg::kCurrentUser, "Software\\Gone");
  host::ResetPlatform();
  EXPECT_FALSE(Exists(reg::kCurrentUser, "Software"));
  EXPECT_NE(reg::kSuccess, reg::SetValue(key, "v", reg::kTypeSz, "", 1));
}

}  // namespace
