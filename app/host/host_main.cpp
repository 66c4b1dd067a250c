// tallow-host: runs a script on the host platform, without Windows.
//
//   tallow-host [--run-programs] script.ini [section]
//
// Drive C: is the directory named by TALLOW_HOST_ROOT (default ./host-root), and the script
// reaches nothing outside it; the current directory is C:\. The script is named as tallow.exe
// would be given it (C:\tallow\setup.ini, or a bare name found as Windows' OpenFile finds it),
// or by the host path of a file inside the root. Programs the script starts are listed on
// standard error instead of run, unless --run-programs is given: they then run as real host
// processes with the user's rights. When TALLOW_HOST_REGISTRY names a REGEDIT4 file, the
// registry is loaded from it before the run (a missing file is an empty registry) and saved back
// after it.
//
// Exit status: 0 when the script ran (whatever its outcome: the installer reports none); 1 when
// the registry could not be saved, so that the run's registry changes are lost; 2 when nothing
// ran: a bad command line, a root that is no directory, a registry file that cannot be read, a
// script outside the root.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/host/host_platform.h"

namespace {

constexpr int kRan = 0;
constexpr int kRegistryNotSaved = 1;
constexpr int kNothingRan = 2;

const char* Setting(const char* name, const char* fallback) {
  const char* value = getenv(name);
  return value && *value ? value : fallback;
}

bool IsDirectory(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The script argument as tallow.exe would see it: a host file inside the root becomes its
// Windows path; anything else is taken as a Windows path already. Empty when it is a host file
// outside the root.
std::string ScriptArgument(const char* argument) {
  struct stat info;
  if (stat(argument, &info) != 0) return argument;
  return host::FromHostPath(argument);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  bool runPrograms = arguments.size() > 1 && strcmp(arguments[1], "--run-programs") == 0;
  if (runPrograms) arguments.erase(arguments.begin() + 1);
  if (arguments.size() > 3 || (arguments.size() > 1 && arguments[1][0] == '-')) {
    fprintf(stderr, "usage: tallow-host [--run-programs] [script [section]]\n");
    return kNothingRan;
  }

  host::ResetPlatform();
  host::RunHostPrograms(runPrograms);
  const char* root = Setting("TALLOW_HOST_ROOT", "host-root");
  if (!IsDirectory(root)) {
    fprintf(stderr, "tallow-host: the host root %s is not a directory\n", root);
    return kNothingRan;
  }
  host::MapDrive('C', root);

  const char* registry = Setting("TALLOW_HOST_REGISTRY", nullptr);
  if (registry && access(registry, F_OK) == 0 && !host::LoadRegFile(registry)) {
    fprintf(stderr, "tallow-host: the registry file %s cannot be read; nothing ran\n", registry);
    return kNothingRan;
  }

  std::string script;
  if (arguments.size() > 1) {
    script = ScriptArgument(arguments[1]);
    if (script.empty()) {
      fprintf(stderr, "tallow-host: the script %s lies outside the host root %s\n", arguments[1],
              root);
      return kNothingRan;
    }
    arguments[1] = &script[0];
  }

  ConfigureFromCommandLine(static_cast<int>(arguments.size()), arguments.data());
  StartupRoutine();

  for (const host::LaunchRecord& launch : host::RecordedLaunches()) {
    fprintf(stderr, "tallow-host: not run: %s%s%s\n", launch.file.c_str(),
            launch.parameters.empty() ? "" : " ", launch.parameters.c_str());
  }
  if (registry && !host::SaveRegFile(registry)) {
    fprintf(stderr, "tallow-host: the registry could not be saved to %s; its changes are lost\n",
            registry);
    return kRegistryNotSaved;
  }
  return kRan;
}
