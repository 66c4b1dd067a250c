// REGEDIT4 files on the host registry: what loads, what saves, and that a save loads back to
// the same tree.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/host/host_platform.h"
#include "platform/registry.h"
#include "tests/host/host_test_files.h"

namespace {

using host_test::ReadFile;
using host_test::TempDir;
using host_test::WriteFile;

const reg::Key kRoots[] = {reg::kClassesRoot, reg::kCurrentUser, reg::kLocalMachine, reg::kUsers};

// Every key and value of the registry as text, one line each, read through the service, so
// two registries compare by their dumps.
void DumpKey(reg::Key key, const std::string& path, std::string* out) {
  *out += "[" + path + "]\n";
  char name[260];
  for (uint32_t i = 0; reg::EnumValue(key, i, name, sizeof name) == reg::kSuccess; ++i) {
    uint32_t type = 0, size = 0;
    EXPECT_EQ(reg::kSuccess, reg::QueryValue(key, name, &type, nullptr, &size));
    std::string data(size, '\0');
    EXPECT_EQ(reg::kSuccess, reg::QueryValue(key, name, &type, &data[0], &size));
    char hex[8];
    std::string bytes;
    for (unsigned char c : data) {
      snprintf(hex, sizeof hex, " %02x", c);
      bytes += hex;
    }
    *out += "  '" + std::string(name) + "' type " + std::to_string(type) + ":" + bytes + "\n";
  }
  for (uint32_t i = 0; reg::EnumKey(key, i, name, sizeof name) == reg::kSuccess; ++i) {
    reg::Key subkey;
    EXPECT_EQ(reg::kSuccess, reg::OpenKey(key, name, &subkey));
    DumpKey(subkey, path + "\\" + name, out);
    reg::CloseKey(subkey);
  }
}

std::string DumpRegistry() {
  std::string out;
  for (reg::Key root : kRoots) DumpKey(root, std::to_string(static_cast<uintptr_t>(root)), &out);
  return out;
}

class RegFileTest : public ::testing::Test {
 protected:
  void SetUp() override { host::ResetPlatform(); }

  std::string Query(reg::Key root, const char* path, const char* name, uint32_t* type) {
    reg::Key key;
    if (reg::OpenKey(root, path, &key) != reg::kSuccess) return "<no key>";
    char data[512];
    uint32_t size = sizeof data;
    long status = reg::QueryValue(key, name, type, data, &size);
    reg::CloseKey(key);
    return status == reg::kSuccess ? std::string(data, size) : "<no value>";
  }

  TempDir dir_;
};

TEST_F(RegFileTest, LoadsEveryValueForm) {
  ASSERT_TRUE(WriteFile(dir_ / "in.reg",
                        "REGEDIT4\r\n"
                        "\r\n"
                        "; a comment\r\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Example]\r\n"
                        "@=\"default text\"\r\n"
                        "\"Path\"=\"C:\\\\Program Files\\\\\"\r\n"
                        "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
                        "\"Answer\"=dword:0000002A\r\n"
                        "\"Blob\"=hex:01,02,ff\r\n"
                        "\"Long\"=hex:00,01,02,\\\r\n"
                        "  03,04\r\n"
                        "\"Expand\"=hex(2):25,00\r\n"
                        "\"Multi\"=hex(7):61,00,00\r\n"
                        "\"Odd Type\"=hex(1b):\r\n"
                        "\r\n"
                        "[hkey_current_user\\Empty\\Key]\r\n"
                        "\r\n"
                        "[HKEY_USERS]\n"
                        "\"OnRoot\"=\"yes\"\n"));
  ASSERT_TRUE(host::LoadRegFile(dir_ / "in.reg"));

  struct Case {
    const char* name;
    uint32_t type;
    std::string data;
  } cases[] = {
      {"", reg::kTypeSz, std::string("default text\0", 13)},
      {"Path", reg::kTypeSz, std::string("C:\\Program Files\\\0", 18)},
      {"quote", reg::kTypeSz, std::string("say \"hi\"\0", 9)},
      {"Answer", reg::kTypeDword, std::string("\x2a\0\0\0", 4)},
      {"Blob", reg::kTypeBinary, "\x01\x02\xff"},
      {"Long", reg::kTypeBinary, std::string("\0\1\2\3\4", 5)},
      {"Expand", reg::kTypeExpandSz, std::string("%\0", 2)},
      {"Multi", reg::kTypeMultiSz, std::string("a\0\0", 3)},
      {"Odd Type", 0x1b, ""},
  };
  for (const Case& c : cases) {
    uint32_t type = 999;
    EXPECT_EQ(c.data, Query(reg::kLocalMachine, "Software\\Example", c.name, &type)) << c.name;
    EXPECT_EQ(c.type, type) << c.name;
  }
  reg::Key key;
  ASSERT_EQ(reg::kSuccess, reg::OpenKey(reg::kCurrentUser, "Empty\\Key", &key));
  reg::CloseKey(key);
  uint32_t type;
  EXPECT_EQ(std::string("yes\0", 4), Query(reg::kUsers, "", "OnRoot", &type));
}

TEST_F(RegFileTest, SaveWritesRegeditText) {
  reg::Key key;
  ASSERT_EQ(reg::kSuccess, reg::CreateKey(reg::kLocalMachine, "Software\\X", &key));
  const uint32_t answer = 42;
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "", reg::kTypeSz, "d\\\"", 4));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "N", reg::kTypeDword, &answer, 4));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "B", reg::kTypeBinary, "\x01\x02", 2));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "E", reg::kTypeExpandSz, "%\0", 2));
  // The byte after the counted ones is no zero, so the text stays without one.
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Raw", reg::kTypeSz, "abX", 2));
  reg::CloseKey(key);
  ASSERT_EQ(reg::kSuccess, reg::CreateKey(reg::kClassesRoot, ".txt", &key));
  reg::CloseKey(key);

  ASSERT_TRUE(host::SaveRegFile(dir_ / "out.reg"));
  EXPECT_EQ(
      "REGEDIT4\r\n"
      "\r\n"
      "[HKEY_CLASSES_ROOT\\.txt]\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software]\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\X]\r\n"
      "@=\"d\\\\\\\"\"\r\n"
      "\"N\"=dword:0000002a\r\n"
      "\"B\"=hex:01,02\r\n"
      "\"E\"=hex(2):25,00\r\n"
      "\"Raw\"=hex(1):61,62\r\n"
      "\r\n",
      ReadFile(dir_ / "out.reg"));
}

TEST_F(RegFileTest, SavedRegistryLoadsBackToTheSameTree) {
  reg::Key key;
  ASSERT_EQ(reg::kSuccess, reg::CreateKey(reg::kCurrentUser, "Software\\Vendor\\App", &key));
  std::string big;
  for (int i = 0; i < 300; ++i) big += static_cast<char>(i);
  const uint32_t minusOne = 0xffffffffu;
  struct Value {
    const char* name;
    uint32_t type;
    std::string data;
  } values[] = {
      {"", reg::kTypeSz, std::string("unnamed\0", 8)},
      {"Dir", reg::kTypeSz, std::string("C:\\Program Files\\App\\\0", 22)},
      {"With \"quotes\" and \\", reg::kTypeSz, std::string("\"x\"\0", 4)},
      {"Lines", reg::kTypeSz, std::string("one\r\ntwo\0", 9)},
      {"Inner NUL", reg::kTypeSz, std::string("a\0b\0", 4)},
      {"No bytes", reg::kTypeSz, ""},
      {"High", reg::kTypeSz, std::string("caf\xe9\0", 5)},
      {"MinusOne", reg::kTypeDword, std::string(reinterpret_cast<const char*>(&minusOne), 4)},
      {"Short dword", reg::kTypeDword, "\x01\x02"},
      {"Big", reg::kTypeBinary, big},
      {"None", reg::kTypeNone, "\x07"},
      {"Multi", reg::kTypeMultiSz, std::string("a\0b\0\0", 5)},
  };
  for (const Value& v : values) {
    ASSERT_EQ(reg::kSuccess, reg::SetValue(key, v.name, v.type, v.data.data(),
                                           static_cast<uint32_t>(v.data.size())));
  }
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Unterminated", reg::kTypeSz, "abcX", 3));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Two\r\nlines", reg::kTypeSz, "v", 2));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Back\\rslash", reg::kTypeSz, "w", 2));
  reg::CloseKey(key);
  // Keys, among them names that a line of REGEDIT4 text cannot hold as they are.
  for (const char* path : {"Software\\Vendor\\Empty", "Software\\Other]Bracket", "Zeta",
                           "Software\\Carriage\rReturn\\Below", "Software\\Line\nFeed",
                           "Software\\[\"quoted\"]", " blank "}) {
    ASSERT_EQ(reg::kSuccess, reg::CreateKey(reg::kLocalMachine, path, &key)) << path;
    reg::CloseKey(key);
  }
  ASSERT_EQ(reg::kSuccess, reg::SetValue(reg::kUsers, "root value", reg::kTypeSz, "r", 2));

  const std::string before = DumpRegistry();
  ASSERT_TRUE(host::SaveRegFile(dir_ / "first.reg"));
  host::ResetPlatform();
  ASSERT_TRUE(host::LoadRegFile(dir_ / "first.reg"));
  EXPECT_EQ(before, DumpRegistry());
  ASSERT_TRUE(host::SaveRegFile(dir_ / "second.reg"));
  EXPECT_EQ(ReadFile(dir_ / "first.reg"), ReadFile(dir_ / "second.reg"));
  // The same text without a file.
  EXPECT_EQ(host::RegText(), ReadFile(dir_ / "first.reg"));
  host::ResetPlatform();
  ASSERT_TRUE(host::LoadRegText(ReadFile(dir_ / "first.reg")));
  EXPECT_EQ(before, DumpRegistry());
}

TEST_F(RegFileTest, LoadMergesIntoTheCurrentTree) {
  reg::Key key;
  ASSERT_EQ(reg::kSuccess, reg::CreateKey(reg::kLocalMachine, "Software\\App", &key));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Kept", reg::kTypeSz, "old", 4));
  ASSERT_EQ(reg::kSuccess, reg::SetValue(key, "Replaced", reg::kTypeSz, "old", 4));
  reg::CloseKey(key);
  ASSERT_TRUE(WriteFile(dir_ / "in.reg",
                        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\APP]\n\"replaced\"=\"new\"\n"));
  ASSERT_TRUE(host::LoadRegFile(dir_ / "in.reg"));
  ASSERT_TRUE(
      WriteFile(dir_ / "marked.reg",
                "\xef\xbb\xbfREGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\App]\n\"Marked\"=\"1\"\n"));
  ASSERT_TRUE(host::LoadRegFile(dir_ / "marked.reg"));
  uint32_t type;
  EXPECT_EQ(std::string("1\0", 2), Query(reg::kLocalMachine, "Software\\App", "Marked", &type));
  EXPECT_EQ(std::string("old\0", 4), Query(reg::kLocalMachine, "Software\\App", "Kept", &type));
  EXPECT_EQ(std::string("new\0", 4), Query(reg::kLocalMachine, "Software\\App", "Replaced", &type));
}

TEST_F(RegFileTest, MalformedFileIsRefusedAndChangesNothing) {
  const char* good = "[HKEY_CURRENT_USER\\Good]\n\"v\"=\"1\"\n";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"no header", good},
      {"other header", std::string("REGEDIT5\n") + good},
      {"unknown root", std::string("REGEDIT4\n") + good + "[HKEY_NOWHERE\\X]\n"},
      {"short root name", std::string("REGEDIT4\n") + good + "[HKLM\\X]\n"},
      {"empty key name", std::string("REGEDIT4\n") + good + "[HKEY_USERS\\\\X]\n"},
      {"deletion", std::string("REGEDIT4\n") + good + "[-HKEY_CURRENT_USER\\Good]\n"},
      {"value before any key", std::string("REGEDIT4\n\"v\"=\"1\"\n") + good},
      {"bad dword", std::string("REGEDIT4\n") + good + "\"d\"=dword:12345678 9\n"},
      {"long dword", std::string("REGEDIT4\n") + good + "\"d\"=dword:123456789\n"},
      {"bad hex", std::string("REGEDIT4\n") + good + "\"h\"=hex:01,0g\n"},
      {"unterminated text", std::string("REGEDIT4\n") + good + "\"s\"=\"open\n"},
      {"text then junk", std::string("REGEDIT4\n") + good + "\"s\"=\"a\" b\n"},
      {"no equals", std::string("REGEDIT4\n") + good + "\"s\" \"a\"\n"},
      {"stray line", std::string("REGEDIT4\n") + good + "stray\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFile(dir_ / "bad.reg", c.text));
    EXPECT_FALSE(host::LoadRegFile(dir_ / "bad.reg")) << c.name;
    char name[64];
    EXPECT_EQ(reg::kNoMoreItems, reg::EnumKey(reg::kCurrentUser, 0, name, sizeof name)) << c.name;
  }
  EXPECT_FALSE(host::LoadRegFile(dir_ / "missing.reg"));
  EXPECT_FALSE(host::SaveRegFile(dir_ / "missing/out.reg"));
}

// What the registry service refuses, a file cannot bring in either.
TEST_F(RegFileTest, FileBeyondWindowsLimitsIsRefused) {
  std::string deep = "[HKEY_CURRENT_USER";
  for (int level = 0; level < 509; ++level) deep += "\\k";
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"deepest key", deep + "]\n", true},
      {"one level deeper", deep + "\\k]\n", false},
      {"longest key name", "[HKEY_USERS\\" + std::string(256, 'n') + "]\n", true},
      {"key name too long", "[HKEY_USERS\\" + std::string(257, 'n') + "]\n", false},
      {"longest value name", "[HKEY_USERS\\v]\n\"" + std::string(16383, 'v') + "\"=\"x\"\n", true},
      {"value name too long", "[HKEY_USERS\\v]\n\"" + std::string(16384, 'v') + "\"=\"x\"\n",
       false},
  };
  for (const Case& c : cases) {
    host::ResetPlatform();
    ASSERT_TRUE(WriteFile(dir_ / "limits.reg", "REGEDIT4\n" + c.text));
    EXPECT_EQ(c.loads, host::LoadRegFile(dir_ / "limits.reg")) << c.name;
    if (!c.loads) {
      EXPECT_EQ("[2147483648]\n[2147483649]\n[2147483650]\n[2147483651]\n", DumpRegistry())
          << c.name;
    }
  }
}

// A failed save leaves the file it would have replaced as it was, and no other file behind.
TEST_F(RegFileTest, FailedSaveKeepsTheOldFile) {
  ASSERT_TRUE(WriteFile(dir_ / "kept.reg", "REGEDIT4\r\n\r\n[HKEY_USERS\\Old]\r\n\r\n"));
  reg::Key key;
  ASSERT_EQ(reg::kSuccess, reg::CreateKey(reg::kUsers, "New", &key));
  reg::CloseKey(key);
  ASSERT_TRUE(host_test::MakeDir(dir_ / "kept.reg.~tallow" + std::to_string(getpid())));
  EXPECT_FALSE(host::SaveRegFile(dir_ / "kept.reg"));
  EXPECT_EQ("REGEDIT4\r\n\r\n[HKEY_USERS\\Old]\r\n\r\n", ReadFile(dir_ / "kept.reg"));
  EXPECT_EQ(2u, host_test::ListDir(dir_.path()).size());
}

}  // namespace
