// Our shell-link writer and reader against the shell's own: a shortcut we write loads through
// IShellLinkA with every property, and we read every property of a shortcut the shell saves.
#include "platform/host/shell_link_file.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/win64/shell_link_probe.h"
#include "tests/win64/win_test_support.h"

namespace {

using host::ShellLinkProperties;

using shell_probe::LoadThroughShell;
using shell_probe::ShellLinkObject;
using shell_probe::Wide;

// Sets the properties as the shortcut commands do (only those given) and saves them to `path`.
bool SaveThroughShell(const ShellLinkProperties& properties, const std::string& path) {
  ShellLinkObject shell;
  if (!shell.ok()) return false;
  IShellLinkA* link = shell.link();
  // A target that does not exist is kept with S_FALSE.
  if (FAILED(link->SetPath(properties.target.c_str()))) return false;
  if (!properties.arguments.empty()) link->SetArguments(properties.arguments.c_str());
  if (!properties.workingDirectory.empty()) {
    link->SetWorkingDirectory(properties.workingDirectory.c_str());
  }
  if (!properties.description.empty()) link->SetDescription(properties.description.c_str());
  if (!properties.iconPath.empty()) {
    link->SetIconLocation(properties.iconPath.c_str(), properties.iconIndex);
  }
  link->SetShowCmd(properties.showCommand);
  return SUCCEEDED(shell.file()->Save(Wide(path).c_str(), TRUE));
}

void ExpectSameLink(const ShellLinkProperties& actual, const ShellLinkProperties& expected,
                    const std::string& what) {
  EXPECT_EQ(actual.target, expected.target) << what;
  EXPECT_EQ(actual.arguments, expected.arguments) << what;
  EXPECT_EQ(actual.workingDirectory, expected.workingDirectory) << what;
  EXPECT_EQ(actual.description, expected.description) << what;
  EXPECT_EQ(actual.iconPath, expected.iconPath) << what;
  EXPECT_EQ(actual.iconIndex, expected.iconIndex) << what;
  EXPECT_EQ(actual.showCommand, expected.showCommand) << what;
}

ShellLinkProperties Link(std::string target, std::string arguments, std::string workingDirectory,
                         std::string description, std::string iconPath, int32_t iconIndex,
                         int32_t showCommand) {
  ShellLinkProperties link;
  link.target = target;
  link.arguments = arguments;
  link.workingDirectory = workingDirectory;
  link.description = description;
  link.iconPath = iconPath;
  link.iconIndex = iconIndex;
  link.showCommand = showCommand;
  return link;
}

struct Case {
  std::string name;
  ShellLinkProperties link;
};

class ShellLinkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The 8-bit texts below are Windows-1252, the code page the reader turns UTF-16 into.
    ASSERT_EQ(GetACP(), 1252u);
    std::string existing = dir_.File("sample.exe");
    WriteTextFile(existing, "MZ");
    // 259 characters: the longest target the shell's SetPath keeps.
    const std::string longPath = "C:\\" + std::string(256, 'p');
    const std::string longText(260, 't');
    cases_ = {
        {"an existing target only", Link(existing, "", "", "", "", 0, host::kShellLinkShowNormal)},
        {"every property",
         Link("C:\\Program Files\\Tallow Test\\sample.exe", "-x \"two words\" /y",
              "C:\\Program Files\\Tallow Test", "Sample program",
              "C:\\Program Files\\Tallow Test\\sample.ico", 3, host::kShellLinkShowMaximized)},
        {"8-bit ANSI text", Link("C:\\Programme\\Caf\xe9\\sample.exe", "\x80 \x81 \x9c \xa9 \xff",
                                 "C:\\Caf\xe9", "Beschreibung \xfc\xdf \x80",
                                 "C:\\Caf\xe9\\\xe9.ico", 1, host::kShellLinkShowMinNoActive)},
        {"long texts", Link(longPath, longText, "C:\\" + std::string(257, 'w'), longText,
                            "C:\\" + std::string(257, 'i'), 0, host::kShellLinkShowNormal)},
        {"no target", Link("", "", "", "a shortcut to nothing", "", 0, host::kShellLinkShowNormal)},
    };
  }
  void TearDown() override { CoUninitialize(); }

  TempDir dir_;
  std::vector<Case> cases_;
};

TEST_F(ShellLinkFile, TheShellLoadsEveryPropertyWeWrite) {
  for (size_t i = 0; i < cases_.size(); ++i) {
    const Case& c = cases_[i];
    std::string bytes;
    ASSERT_EQ(host::WriteShellLink(c.link, &bytes), host::kShellLinkOk) << c.name;
    std::string ours = dir_.File("ours" + std::to_string(i) + ".lnk");
    WriteTextFile(ours, bytes);
    ShellLinkProperties loaded;
    ASSERT_TRUE(LoadThroughShell(ours, &loaded)) << c.name;

    // Wine 8's Load keeps the object's own show command instead of the file's (its own
    // shortcuts come back the same way), so the show command is compared with what the shell
    // gives for the shortcut it saves itself; the reader test shows the header field is the
    // one the shell writes.
    std::string theirs = dir_.File("theirs" + std::to_string(i) + ".lnk");
    ShellLinkProperties theirsLoaded;
    ASSERT_TRUE(SaveThroughShell(c.link, theirs)) << c.name;
    ASSERT_TRUE(LoadThroughShell(theirs, &theirsLoaded)) << c.name;
    ShellLinkProperties expected = c.link;
    expected.showCommand = theirsLoaded.showCommand;
    ExpectSameLink(loaded, expected, c.name);
    ExpectSameLink(loaded, theirsLoaded, c.name + ", beside the shell's own shortcut");
  }
}

TEST_F(ShellLinkFile, WeReadEveryPropertyTheShellSaves) {
  for (size_t i = 0; i < cases_.size(); ++i) {
    const Case& c = cases_[i];
    std::string path = dir_.File("saved" + std::to_string(i) + ".lnk");
    ASSERT_TRUE(SaveThroughShell(c.link, path)) << c.name;
    std::string bytes = ReadTextFile(path);
    ShellLinkProperties read;
    ASSERT_EQ(host::ReadShellLink(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size(), &read),
              host::kShellLinkOk)
        << c.name;
    ExpectSameLink(read, c.link, c.name);
  }
}

}  // namespace
