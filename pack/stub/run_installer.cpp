#include "pack/stub/run_installer.h"

#include "pack/stub/memory.h"
#include "pack/stub/wide_text.h"

namespace stub {
namespace {

// The longest command line CreateProcess takes, its NUL included.
constexpr size_t kMaxCommandLine = 32768;

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

}  // namespace

const wchar_t* OwnArguments(const wchar_t* commandLine) {
  const wchar_t* at = commandLine;
  // The program name ends at its closing quote or at the first blank; quotes inside it are
  // not escaped (the rule programs split their command line by).
  if (*at == L'"') {
    ++at;
    while (*at && *at != L'"') ++at;
    if (*at) ++at;
  } else {
    while (*at && !IsBlank(*at)) ++at;
  }
  while (IsBlank(*at)) ++at;
  return at;
}

bool RunInstaller(const wchar_t* folder, const wchar_t* installer, const wchar_t* arguments,
                  DWORD* exitCode) {
  wchar_t* units = static_cast<wchar_t*>(Allocate(kMaxCommandLine * sizeof(wchar_t)));
  if (!units) return false;
  WideBuffer line(units, kMaxCommandLine);
  line.Append(L'"');
  line.Append(folder);
  line.Append(L'\\');
  size_t program_at = line.length();
  line.Append(installer);
  for (size_t i = program_at; i < line.length(); ++i) {
    if (units[i] == L'/') units[i] = L'\\';
  }
  size_t program_end = line.length();
  line.Append(L'"');
  if (arguments[0]) {
    line.Append(L' ');
    line.Append(arguments);
  }
  const wchar_t* own = OwnArguments(GetCommandLineW());
  if (own[0]) {
    line.Append(L' ');
    line.Append(own);
  }
  bool started = false;
  if (line.ok() && program_end < kMaxCommandLine) {
    // The program's path alone, for CreateProcess to start exactly that file: the text
    // between the quotes, ended where the closing quote was.
    wchar_t* program = static_cast<wchar_t*>(Allocate(program_end * sizeof(wchar_t)));
    if (program) {
      for (size_t i = 1; i < program_end; ++i) program[i - 1] = units[i];
      program[program_end - 1] = 0;
      // The installer's windows open as setup.exe was asked to show its own.
      STARTUPINFOW startup;
      GetStartupInfoW(&startup);
      startup.cb = sizeof startup;
      startup.lpReserved = nullptr;
      startup.cbReserved2 = 0;
      startup.lpReserved2 = nullptr;
      PROCESS_INFORMATION process;
      // In setup.exe's current directory: relative paths in the arguments and in
      // TALLOW_ANSWERS mean what they would for tallow.exe run from there. A script named
      // without a folder is still found beside the installer first (OpenFile's order).
      started = CreateProcessW(program, units, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process);
      if (started) {
        CloseHandle(process.hThread);
        WaitForSingleObject(process.hProcess, INFINITE);
        started = GetExitCodeProcess(process.hProcess, exitCode);
        CloseHandle(process.hProcess);
      }
      Release(program);
    }
  }
  Release(units);
  return started;
}

}  // namespace stub
