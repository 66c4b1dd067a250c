// Helpers shared by the shell-link writer and reader tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/host/shell_link_file.h"

namespace shell_link_test {

inline int Read(const std::string& bytes, host::ShellLinkProperties* link) {
  return host::ReadShellLink(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             link);
}

inline host::ShellLinkProperties Link(std::string target, std::string arguments,
                                      std::string workingDirectory, std::string description,
                                      std::string iconPath, int32_t iconIndex,
                                      int32_t showCommand) {
  host::ShellLinkProperties link;
  link.target = target;
  link.arguments = arguments;
  link.workingDirectory = workingDirectory;
  link.description = description;
  link.iconPath = iconPath;
  link.iconIndex = iconIndex;
  link.showCommand = showCommand;
  return link;
}

inline void ExpectSameLink(const host::ShellLinkProperties& actual,
                           const host::ShellLinkProperties& expected, const std::string& what) {
  EXPECT_EQ(actual.target, expected.target) << what;
  EXPECT_EQ(actual.arguments, expected.arguments) << what;
  EXPECT_EQ(actual.workingDirectory, expected.workingDirectory) << what;
  EXPECT_EQ(actual.description, expected.description) << what;
  EXPECT_EQ(actual.iconPath, expected.iconPath) << what;
  EXPECT_EQ(actual.iconIndex, expected.iconIndex) << what;
  EXPECT_EQ(actual.showCommand, expected.showCommand) << what;
  EXPECT_TRUE(actual == expected) << what;
}

inline uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

inline void Put32(std::string* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

inline void Put16(std::string* bytes, size_t at, uint32_t value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

}  // namespace shell_link_test
