// tallow-run: runs an install script on Linux, for CI of install scripts, and reports what it
// changed.
//
//   tallow-run [--sandbox DIR] [--registry FILE.reg] [--answers FILE.ini] [--run-programs]
//              [--quiet] [--then-uninstall] [script [section]]
//
// The sandbox is a directory whose one-letter folders are drives: DIR/C is C:, DIR/D is D: (C is
// made when missing; default DIR ./sandbox). What every Windows installation has is made when
// missing, before the run: C:\WINDOWS with SYSTEM32 and FONTS, and the registry values
// ProgramFilesDir (C:\Program Files) and CommonFilesDir under
// LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion. The script reaches no file outside them;
// the current directory is C:\. The script is named as tallow.exe would be given it
// (C:\tallow\setup.ini, or a bare name found as Windows' OpenFile finds it: beside the module
// C:\tallow\tallow.exe first), or by the host path of a file in the sandbox.
//
// The run is unattended (app/unattended.h): dialogs are answered from the answers file
// (--answers, else the host file that TALLOW_ANSWERS names; without one, every dialog is
// unanswered), "reboot", "restart" and "shutdown" only ask for a restart. Programs the script
// starts are recorded, not run; with --run-programs, host executables run as real processes with
// the user's rights and other files are recorded. With --registry, the registry is loaded from
// that REGEDIT4 file before the run (a missing file is an empty registry) and saved back after.
//
// Standard output: the transcript (unless TALLOW_LOG names a file for it, or --quiet), then what
// changed (app/host/change_report.h), the programs recorded, the records of each journal the run
// wrote (app/host/journal_listing.h) and the exit code. With --then-uninstall, the journal the
// install wrote is then run as a script in the same sandbox and registry, and its run is reported
// the same way after an "Uninstall" line.
//
// Exit status: the installer's unattended exit code (0 success, 1602 a dialog not answered,
// 1603 the start section failed, 3010 success with a restart needed), of which a process's
// status keeps the low 8 bits (66, 67, 194; the output's last line names the whole code); 1 when
// the registry could not be saved, so that the run's registry changes are lost; 2 when nothing
// ran: a bad command line, a sandbox that is no directory, a registry or answers file that
// cannot be read, a script outside the sandbox; 3 when --then-uninstall was given and the install
// wrote no journal (or more than one). With --then-uninstall the status is the install's when it
// did not succeed, else the uninstall's.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/host/change_report.h"
#include "app/host/journal_listing.h"
#include "app/startup.h"
#include "app/unattended.h"
#include "platform/host/host_platform.h"
#include "platform/registry.h"
#include "script/transcript.h"

namespace {

constexpr int kRegistryNotSaved = 1;
constexpr int kNothingRan = 2;
constexpr int kNoJournalToUninstall = 3;

struct Options {
  std::string sandbox = "sandbox";
  std::string registry;
  std::string answers;
  bool runPrograms = false;
  bool quiet = false;
  bool thenUninstall = false;
  std::vector<std::string> arguments;  // script and section
};

int Usage() {
  fprintf(stderr,
          "usage: tallow-run [--sandbox DIR] [--registry FILE.reg] [--answers FILE.ini] "
          "[--run-programs] [--quiet] [--then-uninstall] [script [section]]\n");
  return kNothingRan;
}

// The transcript, which the script must not reach: a file in memory that nothing on any disk
// names, so that no run, whatever ends it, leaves it behind. The installer appends to it through
// /proc/self/fd; the runner's children do not inherit it.
class TranscriptFile {
 public:
  TranscriptFile() : fd_(memfd_create("tallow-run transcript", MFD_CLOEXEC)) {}
  ~TranscriptFile() {
    if (fd_ >= 0) close(fd_);
  }
  TranscriptFile(const TranscriptFile&) = delete;
  TranscriptFile& operator=(const TranscriptFile&) = delete;

  bool made() const { return fd_ >= 0; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  // Prints what the run wrote, without carriage returns, and empties the file for the next run.
  void Print() const {
    char buffer[4096];
    ssize_t got;
    for (off_t at = 0; (got = pread(fd_, buffer, sizeof buffer, at)) > 0; at += got) {
      for (ssize_t i = 0; i < got; ++i)
        if (buffer[i] != '\r') putchar(buffer[i]);
    }
    if (ftruncate(fd_, 0) != 0) perror("tallow-run: the transcript");
  }

 private:
  int fd_;
};

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadWhole(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  if (const char* answers = getenv(kAnswersVariable)) options->answers = answers;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    std::string* target = argument == "--sandbox"    ? &options->sandbox
                          : argument == "--registry" ? &options->registry
                          : argument == "--answers"  ? &options->answers
                                                     : nullptr;
    if (target) {
      if (++i == argc) return false;
      *target = argv[i];
    } else if (argument == "--run-programs") {
      options->runPrograms = true;
    } else if (argument == "--quiet") {
      options->quiet = true;
    } else if (argument == "--then-uninstall") {
      options->thenUninstall = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return false;
    } else {
      options->arguments.push_back(argument);
    }
  }
  return options->arguments.size() <= 2;
}

// The one-letter folders of the sandbox, mapped as drives; C made when missing.
std::vector<run::Drive> MapDrives(const std::string& sandbox) {
  std::vector<run::Drive> drives;
  if (!IsDirectory(sandbox + "/c")) mkdir((sandbox + "/C").c_str(), 0777);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    for (char name : {letter, static_cast<char>(letter - 'A' + 'a')}) {
      std::string directory = sandbox + "/" + name;
      if (!IsDirectory(directory)) continue;
      host::MapDrive(letter, directory);
      drives.push_back({letter, directory});
      break;
    }
  }
  return drives;
}

// What every Windows installation has, made when the sandbox or the registry lacks it: the
// Windows, system and fonts directories, and where programs and shared files go.
void PrepareMachine() {
  for (const char* directory : {"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM32", "C:\\WINDOWS\\FONTS"}) {
    // Names are matched without regard to case, so an existing "windows" is found.
    std::string path = host::ToHostPath(directory);
    if (!path.empty()) mkdir(path.c_str(), 0777);
  }
  reg::Key key;
  if (reg::CreateKey(reg::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", &key) !=
      reg::kSuccess)
    return;
  const char* values[][2] = {{"ProgramFilesDir", "C:\\Program Files"},
                             {"CommonFilesDir", "C:\\Program Files\\Common Files"}};
  for (const auto& value : values) {
    uint32_t size = 0;
    if (reg::QueryValue(key, value[0], nullptr, nullptr, &size) == reg::kSuccess) continue;
    reg::SetValue(key, value[0], reg::kTypeSz, value[1],
                  static_cast<uint32_t>(strlen(value[1]) + 1));
  }
  reg::CloseKey(key);
}

const char* ExitMeaning(int code) {
  switch (code) {
    case kExitSucceeded:
      return "success";
    case kExitCancelled:
      return "a dialog was not answered";
    case kExitFailed:
      return "the start section failed";
    case kExitRestartNeeded:
      return "success, restart needed";
    default:
      return "";
  }
}

bool IsSuccess(int code) {
  return code == kExitSucceeded || code == kExitRestartNeeded;
}

// What one run of a script gave.
struct Report {
  int code = 0;
  std::vector<std::string> journals;  // the journals it wrote, by Windows path
};

// Runs the script the arguments name and prints its transcript (when given the file it went
// to), what it changed, the programs it recorded and the journals it wrote.
Report RunScript(std::vector<std::string> arguments, const std::vector<run::Drive>& drives,
                 const TranscriptFile* transcript) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  size_t launchesBefore = host::RecordedLaunches().size();

  run::Snapshot before = run::Take(drives);
  ConfigureFromCommandLine(static_cast<int>(argv.size()), argv.data());
  Report report;
  report.code = StartupRoutine();
  host::EndProgressLine();
  run::Snapshot after = run::Take(drives);

  if (transcript) transcript->Print();
  printf("\nChanges:\n");
  for (const std::string& line : run::Compare(before, after)) printf("  %s\n", line.c_str());
  const std::vector<host::LaunchRecord>& launches = host::RecordedLaunches();
  if (launches.size() > launchesBefore) {
    printf("  programs recorded, not run:\n");
    for (size_t i = launchesBefore; i < launches.size(); ++i) {
      printf("    %s%s%s\n", launches[i].file.c_str(), launches[i].parameters.empty() ? "" : " ",
             launches[i].parameters.c_str());
    }
  }
  report.journals = run::WrittenJournals(before, after);
  for (const std::string& path : report.journals) {
    std::string text;
    ReadWhole(host::ToHostPath(path.c_str()), &text);
    printf("\nJournal %s:\n", path.c_str());
    for (const std::string& line : run::DescribeJournal(text)) printf("  %s\n", line.c_str());
  }
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return Usage();

  host::ResetPlatform();
  host::RunHostPrograms(options.runPrograms);
  if (!IsDirectory(options.sandbox)) {
    fprintf(stderr, "tallow-run: the sandbox %s is not a directory\n", options.sandbox.c_str());
    return kNothingRan;
  }
  std::vector<run::Drive> drives = MapDrives(options.sandbox);

  if (!options.registry.empty() && access(options.registry.c_str(), F_OK) == 0 &&
      !host::LoadRegFile(options.registry)) {
    fprintf(stderr, "tallow-run: the registry file %s cannot be read; nothing ran\n",
            options.registry.c_str());
    return kNothingRan;
  }

  PrepareMachine();

  std::string answers;
  if (!options.answers.empty() && !ReadWhole(options.answers, &answers)) {
    fprintf(stderr, "tallow-run: the answers file %s cannot be read; nothing ran\n",
            options.answers.c_str());
    return kNothingRan;
  }
  // Given to the script's dialogs by a name that no script can reach.
  setenv(kAnswersVariable, host::KeepPrivateProfile(answers).c_str(), 1);
  TranscriptFile transcript;
  bool printTranscript = !options.quiet && !getenv(kTranscriptVariable);
  if (printTranscript) {
    if (!transcript.made()) {
      fprintf(stderr, "tallow-run: no memory file for the transcript; nothing ran\n");
      return kNothingRan;
    }
    setenv(kTranscriptVariable, transcript.path().c_str(), 1);
  }

  std::vector<std::string> arguments{"tallow-run"};
  for (const std::string& argument : options.arguments) arguments.push_back(argument);
  struct stat info;
  if (arguments.size() > 1 && stat(arguments[1].c_str(), &info) == 0) {
    // A host file in the sandbox becomes its Windows path; anything else is one already.
    std::string script = host::FromHostPath(arguments[1]);
    if (script.empty()) {
      fprintf(stderr, "tallow-run: the script %s lies outside the sandbox %s\n",
              arguments[1].c_str(), options.sandbox.c_str());
      return kNothingRan;
    }
    arguments[1] = script;
  }

  // A long run shows where it stands on the terminal; never in a log or a pipe.
  host::ShowProgressOnTerminal(!options.quiet);
  Report install = RunScript(arguments, drives, printTranscript ? &transcript : nullptr);
  Report last = install;
  bool noJournal = false;
  if (options.thenUninstall) {
    printf("\nexit code %d: %s\n", install.code, ExitMeaning(install.code));
    if (install.journals.size() == 1) {
      printf("\nUninstall: %s\n", install.journals[0].c_str());
      fflush(stdout);
      ResetStartupState();
      last = RunScript({"tallow-run", install.journals[0]}, drives,
                       printTranscript ? &transcript : nullptr);
    } else {
      noJournal = true;
      printf("\n--then-uninstall: the install wrote %s, so nothing was uninstalled\n",
             install.journals.empty() ? "no journal" : "more than one journal");
    }
  }

  if (!options.registry.empty() && !host::SaveRegFile(options.registry)) {
    fprintf(stderr, "tallow-run: the registry could not be saved to %s; its changes are lost\n",
            options.registry.c_str());
    printf("\nexit status %d: the registry was not saved\n", kRegistryNotSaved);
    return kRegistryNotSaved;
  }
  if (noJournal) {
    printf("\nexit status %d: no journal to uninstall\n", kNoJournalToUninstall);
    return kNoJournalToUninstall;
  }
  if (&last != &install || !options.thenUninstall)
    printf("\nexit code %d: %s\n", last.code, ExitMeaning(last.code));
  // A failed install is what the caller must hear of, whatever its uninstall did.
  int code = IsSuccess(install.code) ? last.code : install.code;
  // A process's exit status keeps 8 bits: 1602 arrives as 66, 1603 as 67, 3010 as 194.
  return code & 0xFF;
}
