// The registry service's contract, the same on the host and on Windows: key paths and their
// limits, handles, deletion, enumeration and the size rules of queries. Each test works below
// its own key HKCU\Software\TallowTests\<unique>, removed with everything under it at the end.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/contract/contract_fixture.h"

namespace {

// Windows' limits: a key name may hold 256 characters, a value name 16,383.
constexpr size_t kLongestKeyName = 256;
constexpr size_t kLongestValueName = 16383;
constexpr long kInvalidHandle = 6;  // ERROR_INVALID_HANDLE
constexpr long kBadPathname = 161;  // ERROR_BAD_PATHNAME
constexpr long kKeyDeleted = 1018;  // ERROR_KEY_DELETED

void DeleteKeyTree(reg::Key parent, const std::string& subkey) {
  reg::Key key;
  if (reg::OpenKey(parent, subkey.c_str(), &key) != reg::kSuccess) return;
  char name[kLongestKeyName + 1];
  while (reg::EnumKey(key, 0, name, sizeof name) == reg::kSuccess) DeleteKeyTree(key, name);
  reg::CloseKey(key);
  reg::DeleteKey(parent, subkey.c_str());
}

class RegistryContract : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = "Software\\TallowTests\\" + contract::UniqueName("run");
    ASSERT_EQ(reg::kSuccess, reg::CreateKey(reg::kCurrentUser, path_.c_str(), &base_));
  }
  void TearDown() override {
    for (reg::Key key : opened_) reg::CloseKey(key);
    reg::CloseKey(base_);
    DeleteKeyTree(reg::kCurrentUser, path_);
    reg::Key parent;
    if (reg::OpenKey(reg::kCurrentUser, "Software\\TallowTests", &parent) == reg::kSuccess) {
      char name[kLongestKeyName + 1];
      bool empty = reg::EnumKey(parent, 0, name, sizeof name) == reg::kNoMoreItems;
      reg::CloseKey(parent);
      if (empty) reg::DeleteKey(reg::kCurrentUser, "Software\\TallowTests");
    }
  }

  reg::Key Create(reg::Key parent, const std::string& path) {
    reg::Key key = reg::Key::kNone;
    EXPECT_EQ(reg::kSuccess, reg::CreateKey(parent, path.c_str(), &key)) << path;
    if (key != reg::Key::kNone) opened_.push_back(key);
    return key;
  }
  long Open(reg::Key parent, const std::string& path, reg::Key* key) {
    *key = static_cast<reg::Key>(12345);
    long status = reg::OpenKey(parent, path.c_str(), key);
    if (status == reg::kSuccess) opened_.push_back(*key);
    return status;
  }
  bool Exists(reg::Key parent, const std::string& path) {
    reg::Key key;
    return Open(parent, path, &key) == reg::kSuccess;
  }
  std::vector<std::string> Subkeys(reg::Key key) {
    std::vector<std::string> names;
    char name[kLongestKeyName + 1];
    for (uint32_t i = 0; reg::EnumKey(key, i, name, sizeof name) == reg::kSuccess; ++i) {
      names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> Values(reg::Key key) {
    std::vector<std::string> names;
    std::string name(kLongestValueName + 1, '\0');
    for (uint32_t i = 0;
         reg::EnumValue(key, i, &name[0], static_cast<uint32_t>(name.size())) == reg::kSuccess;
         ++i) {
      names.push_back(name.c_str());
    }
    return names;
  }
  long SetText(reg::Key key, const char* name, const char* text) {
    return reg::SetValue(key, name, reg::kTypeSz, text, static_cast<uint32_t>(strlen(text) + 1));
  }
  std::string Text(reg::Key key, const char* name) {
    char data[256];
    uint32_t size = sizeof data;
    if (reg::QueryValue(key, name, nullptr, data, &size) != reg::kSuccess) return "<failed>";
    return std::string(data, size);
  }

  std::string path_;
  reg::Key base_ = reg::Key::kNone;
  std::vector<reg::Key> opened_;
};

TEST_F(RegistryContract, CreateMakesEveryMissingKeyAndKeepsItsSpelling) {
  reg::Key deep = Create(base_, "Vendor\\Product\\1.0");
  for (const char* path : {"Vendor", "vendor\\PRODUCT", "VENDOR\\product\\1.0"}) {
    EXPECT_TRUE(Exists(base_, path)) << path;
  }
  reg::Key middle;
  EXPECT_EQ(reg::kSuccess, Open(reg::kCurrentUser, path_ + "\\Vendor\\Product", &middle));

  // Other letter case reaches the same key, which keeps its first spelling.
  Create(base_, "VENDOR\\Other");
  EXPECT_EQ(std::vector<std::string>{"Vendor"}, Subkeys(base_));
  reg::Key vendor = Create(base_, "vendor");
  EXPECT_EQ((std::vector<std::string>{"Other", "Product"}), Subkeys(vendor));

  // A value written through one handle is read through another.
  ASSERT_EQ(reg::kSuccess, SetText(deep, "Path", "C:\\Program"));
  reg::Key again = Create(base_, "Vendor\\Product\\1.0\\");
  EXPECT_EQ(std::string("C:\\Program\0", 11), Text(again, "path"));
}

TEST_F(RegistryContract, PathsWithEmptyNamesAndMissingKeys) {
  Create(base_, "A\\B");
  struct Case {
    const char* path;
    long expected;
  } cases[] = {
      {"A", reg::kSuccess},
      {"A\\", reg::kSuccess},
      {"a\\b\\\\", reg::kSuccess},
      {"A\\\\B", reg::kSuccess},  // an empty name between two others is skipped
      {"A\\\\\\b", reg::kSuccess},
      {"C", reg::kFileNotFound},
      {"Missing\\B", reg::kFileNotFound},
      {"A\\B\\Deeper", reg::kFileNotFound},
      {"\\A", kBadPathname},
      {"\\", kBadPathname},
      {"\\\\A", kBadPathname},
  };
  for (const Case& c : cases) {
    reg::Key key;
    EXPECT_EQ(c.expected, Open(base_, c.path, &key)) << c.path;
    if (c.expected != reg::kSuccess) {
      EXPECT_EQ(reg::Key::kNone, key) << c.path;
    }
  }
  EXPECT_EQ(std::vector<std::string>{"A"}, Subkeys(base_)) << "a failed open created something";

  // Creation skips the empty names alike.
  Create(base_, "X\\\\Y");
  EXPECT_EQ((std::vector<std::string>{"A", "X"}), Subkeys(base_));
  EXPECT_TRUE(Exists(base_, "X\\Y"));
  reg::Key key;
  EXPECT_EQ(kBadPathname, reg::CreateKey(base_, "\\Z", &key));
  EXPECT_EQ((std::vector<std::string>{"A", "X"}), Subkeys(base_));
}

TEST_F(RegistryContract, KeyNamesHoldAnyCharacterButBackslash) {
  const std::string names[] = {
      "a\rb",      "line\nbreak", "[x]",    "a]b",      "quote\"d",
      "a/b",       " lead",       "trail ", "tab\tbed", "\x01",
      "\xe9t\xe9", "a=b",         ";c",     "@",        std::string(kLongestKeyName, 'n'),
  };
  for (const std::string& name : names) {
    reg::Key key = Create(base_, name);
    ASSERT_NE(reg::Key::kNone, key) << name;
    ASSERT_EQ(reg::kSuccess, SetText(key, name.c_str(), "v"));
    EXPECT_EQ(std::vector<std::string>{name}, Subkeys(base_));
    EXPECT_EQ(std::vector<std::string>{name}, Values(key));
    EXPECT_EQ(reg::kSuccess, reg::CloseKey(key));
    opened_.pop_back();
    EXPECT_EQ(reg::kSuccess, reg::DeleteKey(base_, name.c_str())) << name;
  }
}

TEST_F(RegistryContract, OverlongNamesAreRefused) {
  const std::string longest(kLongestKeyName, 'k');
  const std::string tooLong(kLongestKeyName + 1, 'k');
  reg::Key key;
  EXPECT_EQ(reg::kInvalidParameter, reg::CreateKey(base_, tooLong.c_str(), &key));
  EXPECT_EQ(reg::Key::kNone, key);
  EXPECT_EQ(reg::kInvalidParameter, reg::OpenKey(base_, tooLong.c_str(), &key));
  EXPECT_EQ(reg::kInvalidParameter, reg::DeleteKey(base_, tooLong.c_str()));
  EXPECT_NE(reg::kSuccess, reg::CreateKey(base_, std::string(400, 'k').c_str(), &key));
  EXPECT_TRUE(Subkeys(base_).empty());
  // Within a path, the limit is per name.
  Create(base_, "a\\" + longest);
  EXPECT_EQ(reg::kInvalidParameter, reg::CreateKey(base_, ("a\\" + tooLong).c_str(), &key));
  EXPECT_EQ(std::vector<std::string>{longest}, Subkeys(Create(base_, "a")));

  const std::string longestValue(kLongestValueName, 'v');
  const std::string tooLongValue(kLongestValueName + 1, 'v');
  EXPECT_EQ(reg::kSuccess, SetText(base_, longestValue.c_str(), "fits"));
  EXPECT_EQ(std::string("fits\0", 5), Text(base_, longestValue.c_str()));
  EXPECT_EQ(reg::kInvalidParameter, SetText(base_, tooLongValue.c_str(), "x"));
  EXPECT_EQ("<failed>", Text(base_, tooLongValue.c_str()));
  EXPECT_EQ(reg::kFileNotFound, reg::DeleteValue(base_, tooLongValue.c_str()));
  EXPECT_EQ(std::vector<std::string>{longestValue}, Values(base_));
}

TEST_F(RegistryContract, EmptySubkeyOpensTheKeyItselfAndRootsCloseHarmlessly) {
  for (reg::Key root : {reg::kClassesRoot, reg::kCurrentUser, reg::kLocalMachine, reg::kUsers}) {
    reg::Key key;
    ASSERT_EQ(reg::kSuccess, reg::OpenKey(root, "", &key));
    EXPECT_EQ(root, key);
    ASSERT_EQ(reg::kSuccess, reg::OpenKey(root, nullptr, &key));
    EXPECT_EQ(root, key);
    EXPECT_EQ(reg::kSuccess, reg::CloseKey(root));
    EXPECT_EQ(reg::kSuccess, reg::CloseKey(root));
  }
  // The roots still work after being closed.
  reg::Key again;
  ASSERT_EQ(reg::kSuccess, Open(reg::kCurrentUser, path_, &again));

  reg::Key same;
  ASSERT_EQ(reg::kSuccess, Open(base_, "", &same));
  EXPECT_NE(base_, same);
  ASSERT_EQ(reg::kSuccess, SetText(same, "", "through the second handle"));
  EXPECT_EQ(std::string("through the second handle\0", 26), Text(base_, nullptr));

  // A closed handle is dead; closing it again fails without harm.
  reg::Key extra;
  ASSERT_EQ(reg::kSuccess, reg::OpenKey(base_, nullptr, &extra));
  EXPECT_EQ(reg::kSuccess, reg::CloseKey(extra));
  EXPECT_EQ(kInvalidHandle, reg::CloseKey(extra));
  EXPECT_EQ(kInvalidHandle, SetText(extra, "x", ""));

  reg::Key out;
  for (reg::Key bogus : {reg::Key{0}, reg::Key{12345}, reg::Key{0x80000004u}}) {
    char name[16];
    EXPECT_EQ(kInvalidHandle, reg::OpenKey(bogus, "x", &out)) << static_cast<uintptr_t>(bogus);
    EXPECT_EQ(reg::Key::kNone, out);
    EXPECT_EQ(kInvalidHandle, reg::EnumKey(bogus, 0, name, sizeof name)) << static_cast<uintptr_t>(bogus);
  }
}

TEST_F(RegistryContract, DeleteKeyRefusesKeyWithSubkeysAndTakesValuesAlong) {
  reg::Key parent = Create(base_, "Parent");
  ASSERT_EQ(reg::kSuccess, SetText(Create(parent, "Child"), "v", "1"));
  ASSERT_EQ(reg::kSuccess, SetText(parent, "v", "1"));

  EXPECT_EQ(reg::kAccessDenied, reg::DeleteKey(base_, "Parent"));
  EXPECT_TRUE(Exists(base_, "Parent\\Child"));
  EXPECT_EQ(reg::kSuccess, reg::DeleteKey(base_, "parent\\CHILD"));
  EXPECT_EQ(reg::kFileNotFound, reg::DeleteKey(base_, "Parent\\Child"));
  EXPECT_EQ(reg::kSuccess, reg::DeleteKey(reg::kCurrentUser, (path_ + "\\Parent").c_str()));
  EXPECT_FALSE(Exists(base_, "Parent"));

  reg::Key recreated = Create(base_, "Parent");
  EXPECT_TRUE(Values(recreated).empty());
  EXPECT_TRUE(Subkeys(recreated).empty());
}

TEST_F(RegistryContract, HandleOfDeletedKeyFailsWithoutHarm) {
  reg::Key doomed = Create(base_, "Doomed");
  ASSERT_EQ(reg::kSuccess, SetText(doomed, "v", "1"));
  ASSERT_EQ(reg::kSuccess, reg::DeleteKey(base_, "Doomed"));

  char buffer[16];
  uint32_t size = sizeof buffer;
  reg::Key sub;
  EXPECT_EQ(kKeyDeleted, reg::QueryValue(doomed, "v", nullptr, buffer, &size));
  EXPECT_EQ(kKeyDeleted, SetText(doomed, "v", "2"));
  EXPECT_EQ(kKeyDeleted, reg::EnumValue(doomed, 0, buffer, sizeof buffer));
  EXPECT_EQ(kKeyDeleted, reg::CreateKey(doomed, "Sub", &sub));
  EXPECT_EQ(kKeyDeleted, reg::OpenKey(doomed, "", &sub));
  EXPECT_FALSE(Exists(base_, "Doomed"));

  // A new key of the same name is another key: the old handle does not reach it.
  reg::Key reborn = Create(base_, "Doomed");
  ASSERT_EQ(reg::kSuccess, SetText(reborn, "v", "new"));
  size = sizeof buffer;
  EXPECT_EQ(kKeyDeleted, reg::QueryValue(doomed, "v", nullptr, buffer, &size));
}

TEST_F(RegistryContract, SubkeysEnumerateByNameIgnoringCase) {
  reg::Key parent = Create(base_, "Parent");
  for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2", "a", "aMuchLongerName", "0"}) {
    Create(parent, name);
  }
  EXPECT_EQ(
      (std::vector<std::string>{"0", "a", "Alpha", "ALPHA2", "aMuchLongerName", "beta", "gamma"}),
      Subkeys(parent));

  // Deleting index 0 moves the next one to index 0.
  char name[32];
  ASSERT_EQ(reg::kSuccess, reg::DeleteKey(parent, "0"));
  ASSERT_EQ(reg::kSuccess, reg::EnumKey(parent, 0, name, sizeof name));
  EXPECT_STREQ("a", name);
  EXPECT_EQ(reg::kNoMoreItems, reg::EnumKey(parent, 6, name, sizeof name));
  EXPECT_STREQ("", name);
  EXPECT_EQ(reg::kNoMoreItems, reg::EnumKey(parent, 1000, name, sizeof name));
}

TEST_F(RegistryContract, EnumeratedNameMustFitWithItsNul) {
  Create(base_, "Alpha");
  ASSERT_EQ(reg::kSuccess, SetText(base_, "Value", "x"));
  struct Case {
    uint32_t size;
    long expected;
  } cases[] = {{1, reg::kMoreData}, {5, reg::kMoreData}, {6, reg::kSuccess}, {128, reg::kSuccess}};
  for (const Case& c : cases) {
    char name[128];
    memset(name, '#', sizeof name);
    EXPECT_EQ(c.expected, reg::EnumKey(base_, 0, name, c.size)) << c.size;
    EXPECT_STREQ(c.expected == reg::kSuccess ? "Alpha" : "", name) << c.size;
    memset(name, '#', sizeof name);
    EXPECT_EQ(c.expected, reg::EnumValue(base_, 0, name, c.size)) << c.size;
    EXPECT_STREQ(c.expected == reg::kSuccess ? "Value" : "", name) << c.size;
  }
}

TEST_F(RegistryContract, NullAndEmptyNamesBothNameTheUnnamedValue) {
  EXPECT_TRUE(Values(base_).empty());
  ASSERT_EQ(reg::kSuccess, SetText(base_, nullptr, "default"));
  EXPECT_EQ(std::string("default\0", 8), Text(base_, ""));
  ASSERT_EQ(reg::kSuccess, SetText(base_, "", "replaced"));
  EXPECT_EQ(std::string("replaced\0", 9), Text(base_, nullptr));
  EXPECT_EQ(std::vector<std::string>{""}, Values(base_));
  EXPECT_EQ(reg::kSuccess, reg::DeleteValue(base_, nullptr));
  EXPECT_EQ(reg::kFileNotFound, reg::DeleteValue(base_, ""));
}

TEST_F(RegistryContract, ValuesKeepTypeAndBytesAndReportSizes) {
  const uint32_t number = 0xfffffffeu;
  const unsigned char blob[] = {0, 1, 2, 0xff};
  ASSERT_EQ(reg::kSuccess, reg::SetValue(base_, "Number", reg::kTypeDword, &number, 4));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(base_, "Blob", reg::kTypeBinary, blob, sizeof blob));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(base_, "Empty", reg::kTypeSz, "", 1));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(base_, "Expand", reg::kTypeExpandSz, "%x%", 4));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(base_, "Multi", reg::kTypeMultiSz, "a\0b\0", 5));
  ASSERT_EQ(reg::kSuccess, SetText(base_, "", "default"));

  struct Case {
    const char* name;
    uint32_t type;
    std::string data;
  } cases[] = {
      {"number", reg::kTypeDword, std::string("\xfe\xff\xff\xff", 4)},
      {"BLOB", reg::kTypeBinary, std::string("\0\1\2\xff", 4)},
      {"Empty", reg::kTypeSz, std::string("\0", 1)},
      {"expand", reg::kTypeExpandSz, std::string("%x%\0", 4)},
      {"Multi", reg::kTypeMultiSz, std::string("a\0b\0\0", 5)},
      {nullptr, reg::kTypeSz, std::string("default\0", 8)},
  };
  for (const Case& c : cases) {
    const char* label = c.name ? c.name : "(unnamed)";
    const uint32_t needed = static_cast<uint32_t>(c.data.size());
    uint32_t type = 99, size = 0;
    // Without a buffer: the type and the size.
    EXPECT_EQ(reg::kSuccess, reg::QueryValue(base_, c.name, &type, nullptr, &size)) << label;
    EXPECT_EQ(c.type, type) << label;
    EXPECT_EQ(needed, size) << label;
    // Too small: kMoreData and the size needed.
    char data[16];
    size = needed - 1;
    EXPECT_EQ(reg::kMoreData, reg::QueryValue(base_, c.name, &type, data, &size)) << label;
    EXPECT_EQ(needed, size) << label;
    // Exactly the size: the bytes.
    size = needed;
    EXPECT_EQ(reg::kSuccess, reg::QueryValue(base_, c.name, &type, data, &size)) << label;
    EXPECT_EQ(c.data, std::string(data, size)) << label;
  }

  // A value of one type is replaced by a value of another.
  ASSERT_EQ(reg::kSuccess, SetText(base_, "NUMBER", "now text"));
  uint32_t type = 0, size = 0;
  ASSERT_EQ(reg::kSuccess, reg::QueryValue(base_, "Number", &type, nullptr, &size));
  EXPECT_EQ(reg::kTypeSz, type);
  EXPECT_EQ(9u, size);

  char data[16];
  size = sizeof data;
  EXPECT_EQ(reg::kFileNotFound, reg::QueryValue(base_, "Missing", &type, data, &size));
  EXPECT_EQ(reg::kFileNotFound, reg::DeleteValue(base_, "Missing"));
  EXPECT_EQ(reg::kSuccess, reg::DeleteValue(base_, "blob"));
  EXPECT_EQ(reg::kFileNotFound, reg::DeleteValue(base_, "Blob"));
  size = sizeof data;
  EXPECT_EQ(reg::kFileNotFound, reg::QueryValue(base_, "Blob", &type, data, &size));
}

TEST_F(RegistryContract, TextCountedWithoutItsTerminatorGainsIt) {
  // The data is followed by a zero that the count leaves out: it is counted in.
  const char text[] = "abc";
  ASSERT_EQ(reg::kSuccess, reg::SetValue(base_, "Bare", reg::kTypeSz, text, 3));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(base_, "Cut", reg::kTypeSz, text, 2));
  EXPECT_EQ(std::string("abc\0", 4), Text(base_, "Bare"));
  EXPECT_EQ("ab", Text(base_, "Cut"));
}

TEST_F(RegistryContract, ValuesEnumerateInCreationOrder) {
  ASSERT_EQ(reg::kSuccess, SetText(base_, nullptr, "unnamed"));
  ASSERT_EQ(reg::kSuccess, SetText(base_, "Alpha", "1"));
  ASSERT_EQ(reg::kSuccess, SetText(base_, "zeta", "2"));
  ASSERT_EQ(reg::kSuccess, SetText(base_, "ALPHA", "replaced, keeps its place"));
  EXPECT_EQ((std::vector<std::string>{"", "Alpha", "zeta"}), Values(base_));
  char name[16];
  EXPECT_EQ(reg::kNoMoreItems, reg::EnumValue(base_, 3, name, sizeof name));
}

}  // namespace
