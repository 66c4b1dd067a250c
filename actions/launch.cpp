#include "actions/launch.h"

#include <string.h>

#include "journal/journal.h"
#include "platform/ascii.h"
#include "platform/launch.h"
#include "platform/messages.h"

namespace {

// What splitting the path into drive, directory, name and extension and merging the drive and
// directory alone gives: a "X:" drive, then everything up to the last separator.
void DeriveWorkingDirectory(const TString& file, char* directory) {
  directory[0] = '\0';
  if (file.size() >= kWorkingDirectorySize) return;
  const char* path = file.c_str();
  size_t end = 0;
  if (path[0] && path[1] == ':') end = 2;
  for (size_t i = end; path[i]; ++i)
    if (IsPathSeparator(path[i])) end = i + 1;
  memcpy(directory, path, end);
  directory[end] = '\0';
}

// Waits for the program to end. A program that ends with exit code 259 (the "still active"
// code) would look alive for ever to the exit-code test; the signalled process handle says
// that it has ended, and that ends the wait too.
void WaitForProgram(shell::ProcessHandle process) {
  for (;;) {
    uint32_t code;
    if (!shell::GetExitCode(process, &code) || code != shell::kStillActive) return;
    PumpMessages();
    shell::WaitResult result = shell::WaitForProcessOrMessage(process, kLaunchWaitSliceMs);
    if (result == shell::WaitResult::kProcessEnded || result == shell::WaitResult::kFailed) return;
  }
}

}  // namespace

void SplitCommandLine(const char* commandLine, CommandLineParts* parts) {
  bool quoted = false;
  size_t split = TString::npos;
  for (size_t i = 0; commandLine[i]; ++i) {
    if (commandLine[i] == '"') {
      quoted = !quoted;
    } else if (commandLine[i] == ' ' && !quoted) {
      split = i;
      break;
    }
  }
  if (split == TString::npos) {
    parts->file = commandLine;
    parts->parameters.clear();
  } else {
    parts->file.assign(commandLine, split);
    parts->parameters = commandLine + split + 1;
  }
  DeriveWorkingDirectory(parts->file, parts->directory);
}

int LaunchProgram(WindowHandle owner, const char* commandLine, int wait) {
  // Noted in the journal, never taken back: what the program does is its own.
  if (journal::Active()) {
    const char* fields[] = {wait ? "run" : "start", commandLine};
    if (!journal::Append("launch", fields, 2)) return 1;
  }
  CommandLineParts parts;
  SplitCommandLine(commandLine, &parts);
  shell::OwnedProcess process;
  if (!shell::Execute(owner, parts.file.c_str(), parts.parameters.c_str(), parts.directory,
                      process.Out()))
    return 0;
  if (wait) WaitForProgram(process.Get());
  return 0;
}
