// What the registry of a Windows system holds that the installer reads: the service itself is
// tested by the contract tests (tests/contract/), on Windows and on the host alike.
#include "platform/registry.h"

#include <gtest/gtest.h>

namespace {

TEST(Registry, RootKeysOpenTheirWellKnownSubkeys) {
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
