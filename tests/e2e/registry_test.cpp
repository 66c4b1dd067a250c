// The registry commands "#", "regaddkey" and "regdelkey" against Wine's registry.
#include <string>
#include <utility>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

std::string DwordBytes(DWORD number) {
  return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

void RegWriteRaw(const std::string& subkey, const char* name, DWORD type, const std::string& data) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                 static_cast<DWORD>(data.size()));
  RegCloseKey(key);
}

using RegistryTest = InstallerTest;

// Value texts in number notation: one leading "#" makes a DWORD, two make a text that begins
// with one "#", anything else is a text.
TEST_F(RegistryTest, NumberNotation) {
  struct Case {
    const char* name;
    const char* text;
    DWORD type;
    std::string data;
  };
  const Case cases[] = {
      {"digits_then_letters", "#12abc", REG_DWORD, DwordBytes(12)},
      {"blank_before_digits", "# 7", REG_DWORD, DwordBytes(7)},
      {"minus_one", "#-1", REG_DWORD, DwordBytes(0xFFFFFFFFu)},
      {"plus_sign", "#+5", REG_DWORD, DwordBytes(5)},
      {"no_digits", "#", REG_DWORD, DwordBytes(0)},
      {"wraps_at_32_bits", "#4294967297", REG_DWORD, DwordBytes(1)},
      {"two_hashes", "##5", REG_SZ, "#5"},
      {"three_hashes", "###", REG_SZ, "##"},
      {"plain_text", "5", REG_SZ, "5"},
      {"empty", "", REG_SZ, ""},
  };
  std::string script = "[main]\n";
  for (const Case& c : cases) script += std::string("#$KEY\\") + c.name + "=" + c.text + "\n";
  // A DWORD reads back as "#" and the signed number, and writing that text stores it again.
  script +=
      "#$KEY\\copy_of_minus_one=<$KEY\\minus_one>\n"
      "%R=<$KEY\\minus_one>\n"
      "?R:#-1=reads_back\n"
      "[reads_back]\n"
      "^$RESULTS{r}reads_back=1\n";
  ASSERT_TRUE(RunScript(script));
  for (const Case& c : cases) {
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, KeyPath(), c.name, &type, &data)) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, KeyPath(), "copy_of_minus_one", &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, DwordBytes(0xFFFFFFFFu));
  EXPECT_EQ(Result("r", "reads_back"), "1");
}

// A text is stored with its terminating zero counted in its length, the empty text as one zero
// byte; a number as exactly 4 bytes.
TEST_F(RegistryTest, StoredLengths) {
  ASSERT_TRUE(
      RunScript("[main]\n#$KEY\\text=abc\n#$KEY\\empty=\n#$KEY\\hash=##5\n"
                "#$KEY\\number=#7\n"));
  const struct {
    const char* name;
    DWORD type;
    std::string bytes;
  } expected[] = {
      {"text", REG_SZ, std::string("abc\0", 4)},
      {"empty", REG_SZ, std::string(1, '\0')},
      {"hash", REG_SZ, std::string("#5\0", 3)},
      {"number", REG_DWORD, DwordBytes(7)},
  };
  for (const auto& e : expected) {
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RegReadRawValue(HKEY_CURRENT_USER, KeyPath(), e.name, &type, &data)) << e.name;
    EXPECT_EQ(type, e.type) << e.name;
    EXPECT_EQ(data, e.bytes) << e.name;
  }
}

// Values of other types, and texts that another program stored without their terminating
// zero, read back through a reference as stored: bytes unchanged, an expandable text not
// expanded against the environment.
TEST_F(RegistryTest, OtherTypesReadBackAsStored) {
  const std::string data = KeyPath() + "\\Data";
  RegWriteRaw(data, "Binary", REG_BINARY, "ab\x01\x7f\xff cd");
  RegWriteRaw(data, "Unterminated", REG_SZ, "no zero");
  RegWriteRaw(data, "Expandable", REG_EXPAND_SZ, std::string("%TALLOWPROBE%\\x\0", 16));
  SetEnvironmentVariableA("TALLOWPROBE", "environment");
  const bool ran = RunScript(
      "[main]\n"
      "#$KEY\\binary=<$KEY\\Data\\Binary>\n"
      "#$KEY\\unterminated=<$KEY\\Data\\Unterminated>\n"
      "#$KEY\\expandable=<$KEY\\Data\\Expandable>\n");
  SetEnvironmentVariableA("TALLOWPROBE", nullptr);
  ASSERT_TRUE(ran);
  const std::pair<const char*, std::string> expected[] = {
      {"binary", "ab\x01\x7f\xff cd"},
      {"unterminated", "no zero"},
      {"expandable", "%TALLOWPROBE%\\x"},
  };
  for (const auto& e : expected) {
    DWORD type = 0;
    std::string got;
    ASSERT_TRUE(RegReadRawValue(HKEY_CURRENT_USER, KeyPath(), e.first, &type, &got)) << e.first;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << e.first;
    EXPECT_EQ(got, e.second + std::string(1, '\0')) << e.first;
  }
}

TEST_F(RegistryTest, ValuePathEndingInABackslashWritesTheUnnamedValue) {
  ASSERT_TRUE(RunScript("[main]\n#$KEY\\=unnamed text\n"));
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(RegReadValue(HKEY_CURRENT_USER, KeyPath(), "", &type, &data));
  EXPECT_EQ(data, "unnamed text");
}

TEST_F(RegistryTest, RegAddKeyCreatesTheWholePath) {
  ASSERT_TRUE(RunScript("[main]\n%SUB=B\nregaddkey=$KEY\\A\\%SUB%\\C\n#$KEY\\A\\B\\C\\v=1\n"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, KeyPath() + "\\A\\B\\C"));
  DWORD type = 0;
  std::string data;
  EXPECT_TRUE(RegReadValue(HKEY_CURRENT_USER, KeyPath() + "\\A\\B\\C", "v", &type, &data));
}

// regdelkey removes the key with everything below it, then each key above it that this left
// empty; a key that still holds a value or another subkey stays, and so does all above it.
TEST_F(RegistryTest, RegDelKeyRemovesTheTreeAndTheParentsItEmptied) {
  const std::string k = KeyPath();
  RegWriteString(HKEY_CURRENT_USER, k, "keep", "1");
  RegWriteString(HKEY_CURRENT_USER, k + "\\Lone\\A\\B\\C\\D", "deep", "1");
  RegWriteString(HKEY_CURRENT_USER, k + "\\Lone\\A\\B\\Sibling", "v", "1");
  RegWriteString(HKEY_CURRENT_USER, k + "\\WithValue\\A", "v", "1");
  RegWriteString(HKEY_CURRENT_USER, k + "\\WithValue\\A\\B\\C", "v", "1");
  RegWriteString(HKEY_CURRENT_USER, k + "\\WithSubkey\\A\\B", "v", "1");
  RegWriteString(HKEY_CURRENT_USER, k + "\\WithSubkey\\A\\Other", "v", "1");
  ASSERT_TRUE(
      RunScript("[main]\n"
                "regdelkey1=$KEY\\Lone\\A\\B\n"
                "regdelkey2=$KEY\\WithValue\\A\\B\n"
                "regdelkey3=$KEY\\WithSubkey\\A\\B\n"
                "^$RESULTS{r}after=1\n"));
  EXPECT_EQ(Result("r", "after"), "1");
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, k + "\\Lone"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, k));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, k + "\\WithValue\\A\\B"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, k + "\\WithValue\\A"));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, k + "\\WithSubkey\\A\\B"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, k + "\\WithSubkey\\A\\Other"));
}

// A child whose name does not fit the 128-character name buffer is never found, so the key
// above it cannot be deleted: the walk ends, both stay, and the section goes on.
TEST_F(RegistryTest, RegDelKeyLeavesAKeyWhoseChildNameIsTooLong) {
  const std::string k = KeyPath();
  const std::string longName(150, 'n');
  RegWriteString(HKEY_CURRENT_USER, k + "\\Parent\\Held\\" + longName, "v", "1");
  RegWriteString(HKEY_CURRENT_USER, k + "\\Parent\\Held\\Short", "v", "1");
  EXPECT_EQ(RunGuarded("regdelkey=$KEY\\Parent\\Held"), "went on");
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, k + "\\Parent\\Held\\" + longName));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, k + "\\Parent"));
}

TEST_F(RegistryTest, WriteIntoAMissingKeyFailsAndCreatesNothing) {
  EXPECT_EQ(RunGuarded("#$KEY\\NoSuchKey\\v=1"), "stopped");
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, KeyPath() + "\\NoSuchKey"));
}

using RegistryOutcomeTest = GuardedTest;

TEST_P(RegistryOutcomeTest, StatusOfTheCommand) {
  EXPECT_EQ(RunGuarded(GetParam().entries), GetParam().expected);
}

const GuardedCase kRegistryCases[] = {
    {"WriteWithoutABackslash", "#LOCAL_MACHINE=1", "stopped"},
    {"WriteUnderALowerCaseRoot", "#current_user\\Software\\TallowE2E\\v=1", "stopped"},
    {"WriteUnderAHkeyName", "#HKEY_CURRENT_USER\\Software\\TallowE2E\\v=1", "stopped"},
    {"WriteThatFailsToExpand", "#$KEY\\v=%NOPE%", "stopped"},
    {"AddKeyUnderAHkeyName", "regaddkey=HKEY_CURRENT_USER\\Software\\TallowE2E", "stopped"},
    {"AddKeyOfARootAlone", "regaddkey=CURRENT_USER", "went on"},
    {"AddKeyThatFailsToExpand", "regaddkey=$KEY\\%NOPE%", "stopped"},
    {"DeleteMissingKey", "regdelkey=$KEY\\NoSuchKey", "went on"},
    {"DeleteUnderAHkeyName", "regdelkey=HKEY_CURRENT_USER\\Software\\TallowE2E", "went on"},
    {"DeleteThatFailsToExpand", "regdelkey=$KEY\\%NOPE%", "stopped"},
    {"RootWordIsComparedOverItsLengthOnly", "regaddkey=CURRENT_USERX\\Software\\TallowE2E",
     "went on"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RegistryOutcomeTest, ::testing::ValuesIn(kRegistryCases),
                         GuardedCaseName);

}  // namespace
}  // namespace e2e
