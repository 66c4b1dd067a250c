// End-to-end test support: runs the installer on a script under Wine and reads what the script
// left behind with the Windows API.
//
// The installer prints nothing and always exits 0, so every script makes its outcome observable
// itself: "^" entries into a results INI file and "#" entries into a registry key of its own.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace e2e {

// Environment variable naming the directory of the programs under test (tallow.exe,
// tallow_strings.exe and the helper programs the tests start). Unset, they are the ones built
// beside this test program; the 32-bit lane points this 64-bit driver at the i686 build's.
constexpr const char* kProgramsDirVariable = "TALLOW_E2E_PROGRAMS";

// Directory of the programs under test, without a trailing backslash.
std::string ProgramsDir();
// The program under test named `name` (e.g. "tallow.exe").
std::string BuiltProgram(const char* name);
// The installer under test is a 32-bit program. Under a 64-bit Windows it then sees the 32-bit
// views (WOW64): HKLM\Software is HKLM\Software\Wow6432Node to a 64-bit program, its system
// directory is the 64-bit one's SysWOW64, its program files folder "Program Files (x86)".
bool InstallerIs32Bit();
// The registry view of the installer under test: KEY_WOW64_32KEY or KEY_WOW64_64KEY.
REGSAM InstallerView();
bool FileExists(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// The names of a directory's entries ("." and ".." left out), sorted.
std::vector<std::string> ListDirectory(const std::string& directory);

// A fresh directory under the temporary directory; removed with its content when it goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  // Names of the entries of the directory (not "." and "..").
  std::vector<std::string> List() const;

 private:
  std::string path_;
};

// A program run cannot hang the tests: after this long it is killed and reported.
constexpr DWORD kRunTimeoutMs = 60000;

struct RunOutcome {
  bool started = false;
  DWORD startError = 0;   // GetLastError of the failed start
  bool finished = false;  // ended before kRunTimeoutMs
  DWORD exitCode = 0;
};

// Waits for `object` while dispatching this thread's messages, so that a window the test owns
// answers the installer's broadcasts (the DDE initiate at its start, WM_FONTCHANGE) instead of
// blocking them. False when the time-out passed first.
bool WaitPumping(HANDLE object, DWORD timeoutMs);

// A start that failed is tried once more after this pause.
constexpr DWORD kRestartPauseMs = 500;

// Starts `exe` with `args` (each quoted to reach it whole) in `workDir` (the caller's current
// directory when empty) without waiting for it; the caller closes both handles. False, with
// GetLastError telling why, when it did not start at the second try either.
bool StartProgram(const std::string& exe, const std::vector<std::string>& args,
                  const std::string& workDir, PROCESS_INFORMATION* process);
// Waits for a started program's end, killing it when `timeoutMs` passes first, and closes
// its handles.
RunOutcome AwaitProgram(PROCESS_INFORMATION* process, DWORD timeoutMs = kRunTimeoutMs);
// Starts `exe` as StartProgram does and waits for its end.
RunOutcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::string& workDir = "");
// The installer's run ended normally: started, finished in time, exit code 0.
::testing::AssertionResult RanToCompletion(const RunOutcome& outcome);

// What a profile read gives for an entry that is not there, to tell it from an empty one.
constexpr const char* kMissing = "<missing>";
std::string ReadProfile(const std::string& file, const char* section, const char* key);

// Registry (HKEY_CURRENT_USER and friends through the real API), by default in the view of the
// installer under test, so that a test reads and prepares what the installer sees. The views
// differ only under HKLM\Software.
bool RegKeyExists(HKEY root, const std::string& subkey, REGSAM view = InstallerView());
// The value's type and bytes exactly as stored (a string with its terminating zero, if any).
bool RegReadRawValue(HKEY root, const std::string& subkey, const char* name, DWORD* type,
                     std::string* data, REGSAM view = InstallerView());
// The value's type and raw bytes (a string without its terminating zero).
bool RegReadValue(HKEY root, const std::string& subkey, const char* name, DWORD* type,
                  std::string* data, REGSAM view = InstallerView());
void RegWriteString(HKEY root, const std::string& subkey, const char* name, const std::string& text,
                    REGSAM view = InstallerView());
void RegWriteDword(HKEY root, const std::string& subkey, const char* name, DWORD number,
                   REGSAM view = InstallerView());
// Deletes the key with everything below it; nothing happens when it does not exist.
void RegDeleteTreeIfPresent(HKEY root, const std::string& subkey, REGSAM view = InstallerView());

// The "name=value" lines of a record that record_args.exe (helper/record_args.cpp) wrote.
std::map<std::string, std::string> ReadRecord(const std::string& path);

// Replaces every occurrence of `from` in `text` by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
std::string ToLowerAscii(std::string text);

// Fixture of the end-to-end tests: a scratch directory with a results file and a registry key
// of the test's own, HKCU\Software\TallowE2E\<suite>.<test>, empty at the start and removed at
// the end.
//
// Scripts use three placeholders, replaced before the script is written:
//   $RESULTS  the results INI file in the scratch directory (Windows path)
//   $DIR      the scratch directory
//   $KEY      the test's registry key in script notation (CURRENT_USER\Software\TallowE2E\...)
class InstallerTest : public ::testing::Test {
 protected:
  InstallerTest();
  void SetUp() override;
  void TearDown() override;

  std::string Expand(const std::string& scriptText) const;
  // Writes the script (placeholders replaced) as `fileName` in the scratch directory; its path.
  std::string WriteScript(const std::string& scriptText, const char* fileName = "script.ini");
  // Writes the script and runs tallow.exe on it, with the start section when given.
  ::testing::AssertionResult RunScript(const std::string& scriptText,
                                       const char* section = nullptr);
  // An entry of the results file, kMissing when the script did not write it.
  std::string Result(const char* section, const char* key) const;

  // Runs `entries` in a guarded start section and reports how the section ended:
  //   "went on"  the entries ran and the section continued after them
  //   "stopped"  the section stopped there and the error section ran
  // and anything else as a description of the unexpected state. `extraSections` are appended
  // to the script (sections the entries may call).
  std::string RunGuarded(const std::string& entries, const std::string& extraSections = "");

  // HKCU subkey of the test's registry key.
  const std::string& KeyPath() const { return keySubkey_; }

  ScratchDir scratch_;
  std::string results_;
  std::string keySubkey_;
  std::string keyScript_;
};

// A row of a table of RunGuarded cases: the entries and "went on" or "stopped".
struct GuardedCase {
  const char* name;
  const char* entries;
  const char* expected;
};

class GuardedTest : public InstallerTest, public ::testing::WithParamInterface<GuardedCase> {};

std::string GuardedCaseName(const ::testing::TestParamInfo<GuardedCase>& info);

}  // namespace e2e
