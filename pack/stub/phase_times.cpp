/*
 * Times consecutive phases from one shared tick mark, which the constructor sets and each End
 * moves on, then appends the results as one line.
 */
#include "pack/stub/phase_times.h"

namespace stub {
namespace {

constexpr const wchar_t* kTimesVariable = L"TALLOW_SETUP_TIMES";

}  // namespace

PhaseTimes::PhaseTimes() {
  wchar_t value[2];
  // A value too long for the buffer still returns the size it needs, so only an unset or empty
  // variable gives 0.
  wanted_ = GetEnvironmentVariableW(kTimesVariable, value, 2) > 0;
  last_ = GetTickCount();
}

void PhaseTimes::End(Phase phase) {
  if (!wanted_) return;
  DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps to 0.
  milliseconds_[phase] = now - last_;
  last_ = now;
}

void PhaseTimes::Write() const {
  wchar_t path[MAX_PATH];
  DWORD length = wanted_ ? GetEnvironmentVariableW(kTimesVariable, path, MAX_PATH) : 0;
  if (length == 0 || length >= MAX_PATH) return;
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char line[128];
  int size = wsprintfA(line, "check=%lu unpack=%lu run=%lu remove=%lu\r\n", milliseconds_[kCheck],
                       milliseconds_[kUnpack], milliseconds_[kRun], milliseconds_[kRemove]);
  DWORD written;
  WriteFile(file, line, size, &written, nullptr);
  CloseHandle(file);
}

}  // namespace stub
