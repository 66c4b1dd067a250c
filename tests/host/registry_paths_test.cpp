/*
 * Exercises the functions that take registry paths as text: parsing the root word, writing and
 * reading single values, and creating and deleting keys. They return 0 for success and 1 for any
 * failure. Where text alone cannot show the outcome, a test goes to the reg layer directly, to see
 * a value's stored type and bytes or to plant data that SetRegValue would not write. Value writes
 * need an existing key, so tests create it first and close each subkey handle they are given.
 */
#include <cstring>

#include "regpath/reg_path.h"
#include "script_fixture.h"

namespace {

using RegistryPathTest = ScriptTest;

// Only the root word's own length is compared, and whatever follows it up to the backslash is
// skipped: "LOCAL_MACHINEX\Software" gives the local machine root and "Software". "USER\S" fails
// because it is too short for USERS.
TEST(RegistryRoots, RootWordsAreMatchedWithCaseOverTheirLength) {
  struct Case {
    const char* path;
    int status;
    reg::Key root;
    const char* subkey;
  } cases[] = {
      {"CLASSES_ROOT\\.txt", 0, reg::kClassesRoot, ".txt"},
      {"CURRENT_USER", 0, reg::kCurrentUser, ""},
      {"LOCAL_MACHINEX\\Software", 0, reg::kLocalMachine, "Software"},
      {"USERS\\.DEFAULT\\Software", 0, reg::kUsers, ".DEFAULT\\Software"},
      {"current_user\\Software", 1, reg::Key::kNone, nullptr},
      {"HKEY_CURRENT_USER\\Software", 1, reg::Key::kNone, nullptr},
      {"", 1, reg::Key::kNone, nullptr},
      {"USER\\S", 1, reg::Key::kNone, nullptr},
  };
  for (const auto& c : cases) {
    reg::Key root = reg::Key::kNone;
    const char* subkey = nullptr;
    EXPECT_EQ(ParseRegRoot(c.path, &root, &subkey), c.status) << c.path;
    // After a failure the outputs are not checked, so callers should not count on them.
    if (c.status == 0) {
      EXPECT_EQ(root, c.root) << c.path;
      EXPECT_STREQ(subkey, c.subkey) << c.path;
    }
  }
  reg::Key root;
  const char* subkey;
  EXPECT_EQ(ParseRegRoot(nullptr, &root, &subkey), 1);
}

// "#" introduces a number that ends at the first character that doesn't fit, so "#12abc" stores 12
// and a bare "#" stores 0. A second "#" marks text: "##5" stores "#5".
TEST_F(RegistryPathTest, NumberNotationRoundTrips) {
  reg::Key key;
  ASSERT_EQ(CreateRegKey("CURRENT_USER\\Software\\Notation", &key), 0);
  reg::CloseKey(key);
  struct Case {
    const char* written;
    uint32_t type;
    // Numbers read back as signed 32-bit values: 4294967295 has all bits set and returns as "#-1",
    // while 4294967296 is one more than fits and wraps to "#0".
    const char* readBack;
  } cases[] = {
      {"#12abc", reg::kTypeDword, "#12"},
      {"# 7", reg::kTypeDword, "#7"},
      {"#-1", reg::kTypeDword, "#-1"},
      {"#", reg::kTypeDword, "#0"},
      {"#+5", reg::kTypeDword, "#5"},
      {"#4294967295", reg::kTypeDword, "#-1"},
      {"#4294967296", reg::kTypeDword, "#0"},
      {"##5", reg::kTypeSz, "#5"},
      {"###", reg::kTypeSz, "##"},
      {"5", reg::kTypeSz, "5"},
      {"", reg::kTypeSz, ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(SetRegValue("CURRENT_USER\\Software\\Notation\\v", c.written), 0) << c.written;
    ASSERT_EQ(OpenRegKey("CURRENT_USER\\Software\\Notation", &key), 0);
    uint32_t type = 0;
    unsigned char data[16];
    uint32_t size = sizeof data;
    ASSERT_EQ(reg::QueryValue(key, "v", &type, data, &size), reg::kSuccess);
    reg::CloseKey(key);
    // The text read back cannot tell the two kinds apart, since "#+5" and "##5" both return "#5";
    // only the stored type does.
    EXPECT_EQ(type, c.type) << c.written;
    char text[kRegValueBufferSize];
    ASSERT_EQ(QueryRegValue("CURRENT_USER\\Software\\Notation\\v", text, sizeof text), 0);
    EXPECT_STREQ(text, c.readBack) << c.written;
  }
  // A stored 4294967295 is four 0xFF bytes, least significant first.
  SetRegValue("CURRENT_USER\\Software\\Notation\\v", "#-1");
  ASSERT_EQ(OpenRegKey("CURRENT_USER\\Software\\Notation", &key), 0);
  unsigned char bytes[4] = {};
  uint32_t size = 4, type = 0;
  reg::QueryValue(key, "v", &type, bytes, &size);
  reg::CloseKey(key);
  EXPECT_EQ(size, 4u);
  // The AND is 0xFF only when all four bytes are.
  EXPECT_EQ(bytes[0] & bytes[1] & bytes[2] & bytes[3], 0xFF);
}

TEST_F(RegistryPathTest, ValuePathsNeedABackslashAndAnExistingKey) {
  // Without a backslash there is nothing to split into key and value name.
  EXPECT_EQ(SetRegValue("LOCAL_MACHINE", "x"), 1);
  EXPECT_EQ(SetRegValue("LOCAL_MACHINE\\Software\\Missing\\v", "x"), 1);
  // Writing a value does not create its key, not even in part.
  EXPECT_FALSE(KeyExists("LOCAL_MACHINE\\Software\\Missing"));
  reg::Key key;
  ASSERT_EQ(CreateRegKey("LOCAL_MACHINE\\Software\\Present", &key), 0);
  reg::CloseKey(key);
  // A value path ending in a backslash names the unnamed value.
  EXPECT_EQ(SetRegValue("LOCAL_MACHINE\\Software\\Present\\", "default text"), 0);
  char text[kRegValueBufferSize];
  ASSERT_EQ(QueryRegValue("LOCAL_MACHINE\\Software\\Present\\", text, sizeof text), 0);
  EXPECT_STREQ(text, "default text");
  EXPECT_EQ(QueryRegValue("LOCAL_MACHINE\\Software\\Present\\none", text, sizeof text), 1);
  EXPECT_EQ(QueryRegValue("LOCAL_MACHINE", text, sizeof text), 1);
  host::DenyRegistryKey("HKEY_LOCAL_MACHINE\\Software\\Present", true);
  EXPECT_EQ(SetRegValue("LOCAL_MACHINE\\Software\\Present\\v", "x"), 1);
}

TEST_F(RegistryPathTest, ReadingKeepsOtherTypesAndTerminatesOrRefuses) {
  reg::Key key;
  ASSERT_EQ(CreateRegKey("CURRENT_USER\\Software\\Raw", &key), 0);
  // Three bytes without a terminator; reading hands them back as text and adds the zero.
  reg::SetValue(key, "bin", reg::kTypeBinary, "ab\x01", 3);
  reg::SetValue(key, "unterminated", reg::kTypeSz, "abc", 3);
  // Fills the buffer exactly. As "full" it has no terminator and leaves no room to add one; as
  // "big" it is one byte too long. Both reads are refused, not cut.
  std::string full(kRegValueBufferSize, 'x');
  reg::SetValue(key, "full", reg::kTypeSz, full.data(), static_cast<uint32_t>(full.size()));
  reg::SetValue(key, "big", reg::kTypeSz, full.c_str(), static_cast<uint32_t>(full.size() + 1));
  // Nine bytes are the eight characters and their zero. The variable comes back unexpanded.
  reg::SetValue(key, "expand", reg::kTypeExpandSz, "%WINDIR%", 9);
  reg::CloseKey(key);
  char text[kRegValueBufferSize];
  ASSERT_EQ(QueryRegValue("CURRENT_USER\\Software\\Raw\\bin", text, sizeof text), 0);
  EXPECT_STREQ(text, "ab\x01");
  ASSERT_EQ(QueryRegValue("CURRENT_USER\\Software\\Raw\\unterminated", text, sizeof text), 0);
  EXPECT_STREQ(text, "abc");
  ASSERT_EQ(QueryRegValue("CURRENT_USER\\Software\\Raw\\expand", text, sizeof text), 0);
  EXPECT_STREQ(text, "%WINDIR%");
  EXPECT_EQ(QueryRegValue("CURRENT_USER\\Software\\Raw\\full", text, sizeof text), 1);
  EXPECT_EQ(QueryRegValue("CURRENT_USER\\Software\\Raw\\big", text, sizeof text), 1);
}

TEST_F(RegistryPathTest, CreatingMakesEveryMissingKeyAndRootsStayUntouched) {
  reg::Key key;
  ASSERT_EQ(CreateRegKey("CURRENT_USER\\Software\\A\\B\\C", &key), 0);
  reg::CloseKey(key);
  EXPECT_TRUE(KeyExists("CURRENT_USER\\Software\\A\\B"));
  // A bare root yields the predefined handle itself, with no new key made.
  ASSERT_EQ(CreateRegKey("CURRENT_USER", &key), 0);
  EXPECT_EQ(key, reg::kCurrentUser);
  // Deleting a root reports success but removes nothing, as the next check shows.
  EXPECT_EQ(DeleteRegKey("CURRENT_USER"), 0);
  EXPECT_TRUE(KeyExists("CURRENT_USER\\Software\\A\\B\\C"));
  EXPECT_EQ(CreateRegKey("HKEY_CURRENT_USER\\X", &key), 1);
  host::DenyRegistryKey("HKEY_CURRENT_USER\\Software\\Locked", true);
  EXPECT_EQ(CreateRegKey("CURRENT_USER\\Software\\Locked\\Inner", &key), 1);
}

TEST_F(RegistryPathTest, DeletingRemovesTheTreeAndTheEmptiedAncestors) {
  reg::Key key;
  for (const char* path :
       {"LOCAL_MACHINE\\Software\\Other", "LOCAL_MACHINE\\Software\\A\\B\\C1\\D",
        "LOCAL_MACHINE\\Software\\A\\B\\C2", "LOCAL_MACHINE\\Software\\Kept\\B"}) {
    ASSERT_EQ(CreateRegKey(path, &key), 0);
    reg::CloseKey(key);
  }
  // This value is what later keeps Kept alive once its only subkey is gone.
  SetRegValue("LOCAL_MACHINE\\Software\\Kept\\value", "stays");
  SetRegValue("LOCAL_MACHINE\\Software\\A\\B\\C1\\D\\v", "#1");

  // C1, D and C2 go with B. That leaves A empty, so it goes too; the climb stops at Software,
  // which still holds other keys.
  EXPECT_EQ(DeleteRegKey("LOCAL_MACHINE\\Software\\A\\B"), 0);
  EXPECT_FALSE(KeyExists("LOCAL_MACHINE\\Software\\A"));
  EXPECT_TRUE(KeyExists("LOCAL_MACHINE\\Software\\Other"));
  // Kept has no subkeys left but still holds a value, so it does not count as empty.
  EXPECT_EQ(DeleteRegKey("LOCAL_MACHINE\\Software\\Kept\\B"), 0);
  EXPECT_TRUE(KeyExists("LOCAL_MACHINE\\Software\\Kept"));
  EXPECT_EQ(DeleteRegKey("LOCAL_MACHINE\\Software\\Nowhere"), 1);
  EXPECT_EQ(DeleteRegKey("local_machine\\Software\\Other"), 1);
}

TEST_F(RegistryPathTest, AChildThatCannotBeRemovedEndsTheWalk) {
  reg::Key key;
  for (const char* path :
       {"CURRENT_USER\\Software\\P\\Tree\\Locked\\Deep", "CURRENT_USER\\Software\\P\\Tree\\Free"}) {
    ASSERT_EQ(CreateRegKey(path, &key), 0);
    reg::CloseKey(key);
  }
  // Locked refuses to open, so neither it nor Deep can be deleted.
  host::DenyRegistryKey("HKEY_CURRENT_USER\\Software\\P\\Tree\\Locked", true);
  EXPECT_EQ(DeleteRegKey("CURRENT_USER\\Software\\P\\Tree"), 1);
  // The refusal is lifted first because a denied key cannot be opened, and the checks below need
  // to look inside it.
  host::DenyRegistryKey("HKEY_CURRENT_USER\\Software\\P\\Tree\\Locked", false);
  EXPECT_TRUE(KeyExists("CURRENT_USER\\Software\\P\\Tree\\Locked\\Deep"));
  // After a failed delete the ancestors are left alone. What became of Free is not checked.
  EXPECT_TRUE(KeyExists("CURRENT_USER\\Software\\P"));
}

}  // namespace
