// How long each phase of setup.exe takes, for the benchmark: when the environment variable
// TALLOW_SETUP_TIMES names a file, a line "check=MS unpack=MS run=MS remove=MS" is added to it
// at the end. Nothing is measured or written otherwise.
#pragma once

#include <windows.h>

namespace stub {

enum Phase { kCheck, kUnpack, kRun, kRemove, kPhaseCount };

class PhaseTimes {
 public:
  PhaseTimes();
  // The phase that has just ended; the next one begins now.
  void End(Phase phase);
  void Write() const;

 private:
  bool wanted_ = false;
  // The system's millisecond count: fine enough for phases that take tenths of seconds, and
  // without the 64-bit division a finer counter would bring into the stub.
  DWORD last_ = 0;
  DWORD milliseconds_[kPhaseCount] = {};
};

}  // namespace stub
