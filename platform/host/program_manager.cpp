// The program-group manager on the host: every execute string is recorded, with its terminating
// zero, while the conversation is open (a test can close it).
#include "platform/program_manager.h"

#include <string.h>

#include <string>
#include <vector>

#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"

namespace host {
namespace {

struct ProgmanState {
  bool connected = true;
  std::vector<std::string> executes;
};

ProgmanState& State() {
  static ProgmanState state;
  return state;
}

}  // namespace

namespace internal {

void ResetProgman() {
  State() = ProgmanState();
}

}  // namespace internal

void SetProgramManagerConnected(bool connected) {
  State().connected = connected;
}

const std::vector<std::string>& ProgramManagerExecutes() {
  return State().executes;
}

}  // namespace host

namespace progman {

bool Execute(const char* command, const char* arguments) {
  if (!host::State().connected) return false;
  std::string text = std::string("[") + command + "(" + arguments + ")]";
  text.push_back('\0');
  host::State().executes.push_back(text);
  return true;
}

}  // namespace progman
