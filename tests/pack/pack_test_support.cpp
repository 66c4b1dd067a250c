/*
 * Runs programs for the packer's tests and gives them files to work on. Each ScratchFolder owns
 * one temporary folder and removes it when it goes out of scope, so a test can stop at a failed
 * assertion without cleaning up. RunPack puts the packer's path before its arguments and hands
 * over to RunProgram, which captures both output streams in a scratch folder of its own.
 * MakeMedium builds its tree through WriteFile, with the same content on every run.
 */
#include "pack_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace packtest {

// An empty TMPDIR counts as unset. mkdtemp fills in the X's inside `pattern` itself, so the string
// holds the real name afterwards.
ScratchFolder::ScratchFolder() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pack-test-XXXXXX";
  if (mkdtemp(&pattern[0])) path_ = pattern;
}

// Errors go to `ignored` throughout, because an exception leaving a destructor would end the test
// program.
ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Folders a test made unreadable are opened again first, so that they can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a folder only at the next increment, so a folder of mode 0 is opened up
    // just before its turn comes.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so a program started next sees all
  // the bytes. An earlier file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  // A file that cannot be opened yields an empty string, which callers use to notice a missing
  // fixture.
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// Output goes to files instead of pipes, so a program that writes a lot cannot block while waitpid
// waits for it. The status is the exit code, 128 plus the signal for a killed program (139 for
// signal 11), or -1 when it could not be started.
ToolRun RunProgram(const std::vector<std::string>& argv) {
  ScratchFolder capture;
  std::string out_path = capture / "out", err_path = capture / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT, 0600);
  std::vector<char*> args;
  // These pointers borrow the strings of `argv`, which outlive the call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ToolRun run;
  pid_t pid;
  // The program is looked up on the PATH and inherits the environment, so variables set with
  // setenv in a test reach it.
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  return run;
}

ToolRun RunPack(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {TALLOW_PACK};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv);
}

std::string FixtureProgram(const std::string& name) {
  std::string path = std::string(TALLOW_PACK_FIXTURES) + "/" + name;
  return std::filesystem::exists(path) ? path : "";
}

void MakeMedium(const std::string& folder, const std::string& installer_image) {
  WriteFile(folder + "/tallow.exe", installer_image);
  WriteFile(folder + "/tallow.ini", "[main]\nmessage=Hello\n");
  std::string numbers;
  // The lines run 0, 7919, 5831 and so on, repeating only after 10007 of them. The text comes to
  // about 98 kB, so it spans several of MSZIP's 32 kB blocks.
  for (int i = 0; i < 20000; ++i) numbers += std::to_string(i * 7919 % 10007) + "\n";
  WriteFile(folder + "/files/numbers.txt", numbers);
  WriteFile(folder + "/files/deeper/empty.dat", "");
  WriteFile(folder + "/files/deeper/b\xc3\xa9la.txt", "a name beyond ASCII\n");
}

}  // namespace packtest
