// osslsigncode started without a shell; the key's password reaches it through a pipe it reads
// as a file (-readpass /dev/fd/3), so it is never in an argument list or on disk.
#include "pack/tool/signer.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace packtool {
namespace {

constexpr int kPasswordFd = 3;

// A pipe whose ends are above the standard descriptors and the password's, and closed in the
// child unless handed on explicitly.
bool HighPipe(int ends[2]) {
  int made[2];
  if (pipe(made) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    ends[i] = fcntl(made[i], F_DUPFD_CLOEXEC, 10);
    close(made[i]);
  }
  return ends[0] >= 0 && ends[1] >= 0;
}

// What osslsigncode said, without OpenSSL's error stack ("<thread>:error:<code>:...") and its
// prompts, which the plain lines before them already explain.
std::string Summary(const std::string& said) {
  std::string summary;
  size_t at = 0;
  while (at < said.size()) {
    size_t end = said.find('\n', at);
    if (end == std::string::npos) end = said.size();
    std::string line = said.substr(at, end - at);
    at = end + 1;
    bool stack = line.find(":error:") != std::string::npos;
    bool prompt = line.find("pass phrase") != std::string::npos;
    if (!line.empty() && !stack && !prompt) summary += (summary.empty() ? "  " : "\n  ") + line;
  }
  return summary;
}

}  // namespace

const bool kSigningSupported = true;

bool Sign(const SignRequest& request, std::string* problem) {
  std::vector<std::string> args = {"osslsigncode", "sign", "-h", "sha256"};
  if (!request.pkcs12.empty()) {
    args.insert(args.end(), {"-pkcs12", request.pkcs12});
  } else {
    args.insert(args.end(), {"-certs", request.cert, "-key", request.key});
  }
  if (request.has_password) {
    args.insert(args.end(), {"-readpass", "/dev/fd/" + std::to_string(kPasswordFd)});
  }
  if (!request.timestamp.empty()) args.insert(args.end(), {"-ts", request.timestamp});
  args.insert(args.end(), {"-in", request.input, "-out", request.output});

  int password[2] = {-1, -1}, output[2] = {-1, -1};
  if (!HighPipe(output) || (request.has_password && !HighPipe(password))) {
    *problem = std::string("cannot start osslsigncode: ") + strerror(errno);
    return false;
  }
  if (request.has_password) {
    // A pipe holds far more than a password: the write does not wait for the reader.
    bool written = write(password[1], request.password.data(), request.password.size()) ==
                   ssize_t(request.password.size());
    close(password[1]);
    if (!written) {
      close(password[0]);
      *problem = "cannot hand the password to osslsigncode";
      return false;
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  if (request.has_password) posix_spawn_file_actions_adddup2(&actions, password[0], kPasswordFd);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid;
  // In a session of its own it has no terminal, so OpenSSL cannot stop to ask for a password.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  int spawned = posix_spawnp(&pid, "osslsigncode", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (request.has_password) close(password[0]);
  if (spawned != 0) {
    close(output[0]);
    *problem = spawned == ENOENT ? "osslsigncode is not installed (Debian package osslsigncode)"
                                 : std::string("cannot start osslsigncode: ") + strerror(spawned);
    return false;
  }
  std::string said;
  char chunk[4096];
  ssize_t got;
  while ((got = read(output[0], chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) said.append(chunk, size_t(got));
  }
  close(output[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *problem =
      "osslsigncode could not sign setup.exe (a wrong password, or a certificate and key that "
      "do not belong together?); it said:\n" +
      Summary(said);
  return false;
}

}  // namespace packtool
