// Program launching on the host: the file must be a regular file on a mapped drive. By default it
// is recorded and reported as ended at once with exit code 0, so that a script run stays inside
// the sandbox; with RunHostPrograms(true) a host executable runs as a real child process (with
// the user's rights: that is leaving the sandbox on purpose), with the parameters as its
// arguments, in the given working directory or else in the current one, and any other file (a
// Windows program) is recorded.
#include "platform/launch.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/file_store.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/host/owned_fd.h"
#include "platform/host/sandbox.h"

namespace host {
namespace {

struct Launches {
  bool run = false;
  std::vector<LaunchRecord> recorded;
};

Launches& LaunchState() {
  static Launches launches;
  return launches;
}

}  // namespace

void RunHostPrograms(bool run) {
  LaunchState().run = run;
}

const std::vector<LaunchRecord>& RecordedLaunches() {
  return LaunchState().recorded;
}

namespace internal {

void ResetLaunches() {
  LaunchState() = Launches();
}

}  // namespace internal
}  // namespace host

namespace shell {
namespace {

// How often a wait looks at the child; the host has no message queue to wake it.
constexpr long kPollIntervalNs = 1000000;

struct HostProcess {
  pid_t pid;
  bool ended;
  uint32_t exitCode;
};

std::string WithoutQuotes(const char* text) {
  std::string result;
  for (const char* c = text; *c; ++c)
    if (*c != '"') result += *c;
  return result;
}

// The arguments a Windows program's runtime would see: words split at blanks and tabs, double
// quotes grouping blanks into a word and then dropped.
std::vector<std::string> SplitParameters(const char* parameters) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (const char* c = parameters; *c; ++c) {
    if (*c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((*c == ' ' || *c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += *c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// The directory open for fchdir; none when the path names none.
host::internal::OwnedFd OpenDirectory(const char* windowsPath) {
  host::internal::Location location;
  if (!host::internal::Resolve(windowsPath, &location)) return host::internal::OwnedFd();
  return host::internal::OwnedFd(location.Open(O_RDONLY | O_DIRECTORY));
}

// Collects the child's status once it has ended; true when it has.
bool Reap(HostProcess* process) {
  if (process->ended) return true;
  int status = 0;
  pid_t result;
  do {
    result = waitpid(process->pid, &status, WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return false;
  process->ended = true;
  // A child killed by a signal reports 128 + the signal, as a shell would.
  if (result < 0)
    process->exitCode = 1;
  else if (WIFEXITED(status))
    process->exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
  else
    process->exitCode = 128u + static_cast<uint32_t>(WTERMSIG(status));
  return true;
}

long ElapsedMs(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace

// The host shows no message of its own.
void AllowErrorUi(bool) {}

bool Execute(WindowHandle, const char* file, const char* parameters, const char* directory,
             ProcessHandle* process) {
  *process = nullptr;
  // A program in the memory store need not be on the disk at all: it is only ever recorded.
  std::string path;
  host::internal::ProgramFile found =
      host::internal::Files().FindProgram(WithoutQuotes(file).c_str(), &path);
  if (found == host::internal::ProgramFile::kNone) return false;
  if (!host::LaunchState().run || found != host::internal::ProgramFile::kExecutable) {
    host::LaunchState().recorded.push_back(host::LaunchRecord{file, parameters, directory});
    *process = reinterpret_cast<ProcessHandle>(new HostProcess{0, true, 0});
    return true;
  }
  // As the Windows shell does, a working directory that names no directory (a missing one, or
  // one that begins with the quote of a quoted file part) is ignored: the program then starts
  // in the caller's current directory.
  host::internal::OwnedFd workingDirectory;
  if (directory[0]) workingDirectory = OpenDirectory(directory);
  if (!workingDirectory) {
    workingDirectory = OpenDirectory(host::internal::CurrentDirectoryText().c_str());
  }

  // The program's host path was reached without a link; from here on the user chose to let the
  // program run with the user's own rights.
  std::vector<std::string> words = SplitParameters(parameters);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    if (workingDirectory && fchdir(workingDirectory.Get()) != 0) _exit(127);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  if (pid < 0) return false;
  *process = reinterpret_cast<ProcessHandle>(new HostProcess{pid, false, 0});
  return true;
}

bool GetExitCode(ProcessHandle process, uint32_t* code) {
  if (!process) return false;
  HostProcess* child = reinterpret_cast<HostProcess*>(process);
  *code = Reap(child) ? child->exitCode : kStillActive;
  return true;
}

WaitResult WaitForProcessOrMessage(ProcessHandle process, uint32_t timeoutMs) {
  if (!process) return WaitResult::kFailed;
  HostProcess* child = reinterpret_cast<HostProcess*>(process);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (Reap(child)) return WaitResult::kProcessEnded;
    if (ElapsedMs(start) >= static_cast<long>(timeoutMs)) return WaitResult::kTimeout;
    timespec pause = {0, kPollIntervalNs};
    nanosleep(&pause, nullptr);
  }
}

void CloseProcess(ProcessHandle process) {
  if (!process) return;
  HostProcess* child = reinterpret_cast<HostProcess*>(process);
  // A child still running is left to run on, as a Windows process outlives its handle.
  Reap(child);
  delete child;
}

}  // namespace shell
