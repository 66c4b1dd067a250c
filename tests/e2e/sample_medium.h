// The sample installer of examples/ as a medium in a scratch directory, for the journal's
// end-to-end tests: tallow-sample.exe copied as tallow.exe (the name the sample copies itself
// by), tallow.ini, the product's files and the font, and answers files for unattended runs.
#pragma once

#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {

// What the sample installs and where, seen from the test (the installer's registry view).
struct SampleInstall {
  std::string appDir;        // the product's folder
  std::string journal;       // appDir\uninstall.ini
  std::string results;       // %WINDIR%\tallow-sample.ini
  std::string startMenuDir;  // (PROGRAMS)\Tallow Sample
  static SampleInstall Default();
};

constexpr const char* kSampleUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TallowSample";

// Copies the medium into `scratch`; `pauseMs` replaces the pause of the progress page's steps.
// The installer's path, empty when the sample was not built.
std::string MakeSampleMedium(const ScratchDir& scratch, int pauseMs);

enum class FinishAnswer { kFinish, kUnanswered };
// An answers file in `scratch` that installs everything into `install.appDir`; with
// kUnanswered the finish page gets no answer, so the run stops there as cancelled. Its path.
std::string WriteSampleAnswers(const ScratchDir& scratch, const SampleInstall& install,
                               FinishAnswer finish);

// Removes whatever a run of the sample left: its keys, its registration, its font entry, the
// results file, the product's folder and its Start Menu folder.
void RemoveSampleLeftovers(const SampleInstall& install);

// The UninstallString the sample registered, empty when there is none.
std::string RegisteredUninstallString();

// Removes a directory with everything in it.
void RemoveDirectoryTree(const std::string& directory);

// Runs a command line as Windows' list of installed programs does with an UninstallString: the
// whole text to CreateProcess, which finds the quoted program at its start. Waits for its end.
RunOutcome RunCommandLine(const std::string& commandLine, const std::string& workDir);

// Sets an environment variable that the programs started meanwhile inherit.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const std::string& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  const char* name_;
};

}  // namespace e2e
