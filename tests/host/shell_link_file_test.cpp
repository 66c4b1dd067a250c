// The shell-link writer: what it writes is read back unchanged, in the form the Windows 95 shell
// wrote, and texts that the file cannot count are refused.
#include "platform/host/shell_link_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/host/shell_link_test_support.h"

namespace {

using host::ShellLinkProperties;
using shell_link_test::ExpectSameLink;
using shell_link_test::Get32;
using shell_link_test::Link;
using shell_link_test::Read;

std::string Counted(const std::string& text) {
  std::string counted;
  counted.push_back(static_cast<char>(text.size() & 0xFF));
  counted.push_back(static_cast<char>(text.size() >> 8));
  return counted + text;
}

// Every byte but NUL, as 8-bit ANSI text may hold it.
std::string EveryNonNulByte() {
  std::string text;
  for (int c = 1; c < 256; ++c) text.push_back(static_cast<char>(c));
  return text;
}

TEST(ShellLinkWriter, WhatItWritesReadsBackUnchanged) {
  const int32_t normal = host::kShellLinkShowNormal;
  // 260 characters: the longest value a shortcut section's entry can have.
  const std::string path260 = "C:\\" + std::string(257, 'p');
  const std::string text260(260, 't');
  const std::string longest(host::kShellLinkMaxText, 'x');
  struct Case {
    const char* name;
    ShellLinkProperties link;
  } cases[] = {
      {"nothing set", ShellLinkProperties()},
      {"target only", Link("C:\\Program Files\\Sample\\sample.exe", "", "", "", "", 0, normal)},
      {"every property",
       Link("C:\\Program Files\\Sample\\sample.exe", "-x \"two words\" /y", "C:\\Program Files",
            "Sample program", "C:\\Program Files\\Sample\\sample.exe", 3,
            host::kShellLinkShowMaximized)},
      {"260 characters each", Link(path260, text260, path260, text260, path260, 0, normal)},
      {"8-bit ANSI text",
       Link("C:\\Programme\\Caf\xe9 \xdcml\xe4ut\\sample.exe", "\x80 \x9c \xa9", "C:\\Caf\xe9",
            "Beschreibung \xfc\xdf \x80\x81\x8d\x9d", "C:\\Caf\xe9\\\xe9.ico", 1, normal)},
      {"every non-NUL byte",
       Link("C:\\a.exe", EveryNonNulByte(), "", EveryNonNulByte(), "", 0, normal)},
      {"icon index without an icon path", Link("C:\\a.exe", "", "", "", "", 2, normal)},
      {"negative icon index (a resource identifier)",
       Link("C:\\a.exe", "", "", "", "C:\\a.dll", -101, normal)},
      {"minimised without activation",
       Link("C:\\a.exe", "", "", "", "", 0, host::kShellLinkShowMinNoActive)},
      {"network share target", Link("\\\\server\\share\\sample.exe", "", "", "", "", 0, normal)},
      {"relative target", Link("sample.exe", "", "", "", "", 0, normal)},
      {"the longest texts the file can count",
       Link(longest, longest, longest, longest, longest, 0x7FFFFFFF, normal)},
  };
  for (const Case& c : cases) {
    std::string bytes;
    ASSERT_EQ(host::WriteShellLink(c.link, &bytes), host::kShellLinkOk) << c.name;
    ShellLinkProperties read;
    ASSERT_EQ(Read(bytes, &read), host::kShellLinkOk) << c.name;
    ExpectSameLink(read, c.link, c.name);
  }
}

TEST(ShellLinkWriter, WritesThePathAndTextsAsGivenWithoutIdListOrUnicode) {
  ShellLinkProperties link = Link("C:\\Caf\xe9\\sample.exe", "/a", "C:\\Caf\xe9", "Caf\xe9 \x80",
                                  "C:\\icons.dll", 4, host::kShellLinkShowMaximized);
  std::string bytes;
  ASSERT_EQ(host::WriteShellLink(link, &bytes), host::kShellLinkOk);

  // Header: its size, the shell link's class identifier, then the flags: LinkInfo, name,
  // working directory, arguments and icon location; no ID list, no relative path, not Unicode.
  const std::string header("\x4c\0\0\0\x01\x14\x02\0\0\0\0\0\xc0\0\0\0\0\0\0\x46", 20);
  EXPECT_EQ(bytes.substr(0, 20), header);
  EXPECT_EQ(Get32(bytes, 0x14), 0x02u | 0x04u | 0x10u | 0x20u | 0x40u);
  EXPECT_EQ(Get32(bytes, 0x38), 4u);  // icon index
  EXPECT_EQ(Get32(bytes, 0x3C), 3u);  // show command

  // LinkInfo right after the header: a volume and the target as the local base path, in ANSI.
  const size_t info = 0x4C;
  const uint32_t infoSize = Get32(bytes, info);
  EXPECT_EQ(Get32(bytes, info + 8), 1u);  // VolumeIDAndLocalBasePath
  EXPECT_EQ(bytes.substr(info + Get32(bytes, info + 16), link.target.size() + 1),
            link.target + std::string(1, '\0'));
  EXPECT_EQ(Get32(bytes, info + Get32(bytes, info + 12) + 4), 3u);  // a fixed drive

  // Then the texts, each with its 16-bit count, in the order the format fixes; then the end.
  EXPECT_EQ(bytes.substr(info + infoSize),
            Counted(link.description) + Counted(link.workingDirectory) + Counted(link.arguments) +
                Counted(link.iconPath) + std::string(4, '\0'));
}

TEST(ShellLinkWriter, TextsEndAtTheirFirstNul) {
  ShellLinkProperties link;
  link.target = std::string("C:\\a.exe\0C:\\b.exe", 17);
  link.description = std::string("shown\0hidden", 12);
  std::string bytes;
  ASSERT_EQ(host::WriteShellLink(link, &bytes), host::kShellLinkOk);
  ShellLinkProperties read;
  ASSERT_EQ(Read(bytes, &read), host::kShellLinkOk);
  EXPECT_EQ(read.target, "C:\\a.exe");
  EXPECT_EQ(read.description, "shown");
}

TEST(ShellLinkWriter, RefusesATextLongerThanTheFileCanCount) {
  const std::string tooLong(host::kShellLinkMaxText + 1, 'x');
  std::string ShellLinkProperties::*fields[] = {
      &ShellLinkProperties::target, &ShellLinkProperties::arguments,
      &ShellLinkProperties::workingDirectory, &ShellLinkProperties::description,
      &ShellLinkProperties::iconPath};
  for (auto field : fields) {
    ShellLinkProperties link = Link("C:\\a.exe", "", "", "", "", 0, host::kShellLinkShowNormal);
    link.*field = tooLong;
    std::string bytes = "old";
    EXPECT_EQ(host::WriteShellLink(link, &bytes), host::kShellLinkTextTooLong);
    EXPECT_TRUE(bytes.empty());
  }
}

}  // namespace
