// The shell-link facility on Windows: CoInitialize's answers as the shortcut commands tell them
// apart, every set call reaching the saved file, and a path that does not fit never saved.
#include "platform/shell_link.h"

#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: objbase.h needs its types.
#include <objbase.h>

#include <string>

#include "platform/host/shell_link_file.h"
#include "tests/win64/win_test_support.h"

namespace {

// Runs `body` on a thread of its own, so the component model starts there from nothing.
template <class Body>
void OnFreshThread(Body body) {
  struct Call {
    static DWORD WINAPI Run(void* body) {
      (*static_cast<Body*>(body))();
      return 0;
    }
  };
  HANDLE thread = CreateThread(nullptr, 0, Call::Run, &body, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

TEST(ShellLink, OnlyTheFirstInitialisationOfAThreadCounts) {
  bool first = false, second = false, afterMultithreaded = true;
  OnFreshThread([&] {
    first = shell::InitializeComponentModel();
    second = shell::InitializeComponentModel();  // S_FALSE
    shell::UninitializeComponentModel();
    shell::UninitializeComponentModel();
  });
  OnFreshThread([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    afterMultithreaded = shell::InitializeComponentModel();  // RPC_E_CHANGED_MODE
    shell::UninitializeComponentModel();
  });
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(afterMultithreaded);
}

TEST(ShellLink, EverySetCallReachesTheSavedFile) {
  TempDir dir;
  const std::string path = dir.File("every property");
  bool saved = false;
  OnFreshThread([&] {
    shell::ComponentModelScope componentModel;
    shell::OwnedShellLink link(shell::CreateShellLink());
    if (!componentModel.Initialized() || !link) return;
    shell::SetLinkPath(link.Get(), "C:\\Program Files\\Tallow\\tallow.exe");
    shell::SetLinkIconLocation(link.Get(), "C:\\Program Files\\Tallow\\icons.dll", 4);
    shell::SetLinkWorkingDirectory(link.Get(), "C:\\Program Files\\Tallow");
    shell::SetLinkArguments(link.Get(), "/x \"two words\"");
    shell::SetLinkDescription(link.Get(), "Tallow");
    saved = shell::SaveShellLink(link.Get(), path.c_str());
  });
  ASSERT_TRUE(saved);
  std::string bytes = ReadTextFile(path);
  host::ShellLinkProperties read;
  ASSERT_EQ(host::ReadShellLink(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                &read),
            host::kShellLinkOk);
  EXPECT_EQ(read.target, "C:\\Program Files\\Tallow\\tallow.exe");
  EXPECT_EQ(read.iconPath, "C:\\Program Files\\Tallow\\icons.dll");
  EXPECT_EQ(read.iconIndex, 4);
  EXPECT_EQ(read.workingDirectory, "C:\\Program Files\\Tallow");
  EXPECT_EQ(read.arguments, "/x \"two words\"");
  EXPECT_EQ(read.description, "Tallow");
}

TEST(ShellLink, PathThatDoesNotFitTheWideBufferIsNotSaved) {
  TempDir dir;
  // The directory, a backslash and a name that make 259 and 260 characters.
  const size_t room = MAX_PATH - 1 - dir.path().size() - 1;
  const std::string fits = dir.File(std::string(room, 'f'));
  const std::string tooLong = dir.File(std::string(room + 1, 'l'));
  EXPECT_TRUE(shell::ShortcutPathFits(fits.c_str()));
  EXPECT_FALSE(shell::ShortcutPathFits(tooLong.c_str()));
  bool saved = true;
  OnFreshThread([&] {
    shell::ComponentModelScope componentModel;
    shell::OwnedShellLink link(shell::CreateShellLink());
    if (!link) return;
    shell::SetLinkPath(link.Get(), "C:\\t.exe");
    saved = shell::SaveShellLink(link.Get(), tooLong.c_str());
  });
  EXPECT_FALSE(saved);
  EXPECT_FALSE(FileExists(tooLong));
  EXPECT_FALSE(FileExists(tooLong.substr(0, MAX_PATH - 1))) << "nor under a cut name";
}

}  // namespace
