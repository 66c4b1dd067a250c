/*
 * Removes the packer's temporary files and stops its running child when a signal ends it; normal
 * code keeps the slots and the child's id up to date for the handler.
 */
#include "pack/tool/interrupt_cleanup.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace packtool {
namespace {

// The handler may only use what is safe in a signal handler: fixed buffers, unlink and kill.
constexpr int kSlots = 8;
char paths[kSlots][4096];
volatile sig_atomic_t in_use[kSlots];
volatile sig_atomic_t child;

void OnInterrupt(int signal_number) {
  for (int i = 0; i < kSlots; ++i) {
    if (in_use[i]) unlink(paths[i]);
  }
  if (child > 0) kill(pid_t(child), SIGTERM);
  // With the default action back, raising the signal again ends the process by that signal, as its
  // parent expects to see.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

void InstallInterruptCleanup() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) signal(signal_number, OnInterrupt);
}

int RememberTemporaryFile(const std::string& path) {
  if (path.size() >= sizeof paths[0]) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (in_use[i]) continue;
    memcpy(paths[i], path.c_str(), path.size() + 1);
    // Set after the copy, because the handler unlinks the path of every slot in use.
    in_use[i] = 1;
    return i;
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kSlots) in_use[slot] = 0;
}

void SetRunningChild(long process_id) {
  child = sig_atomic_t(process_id);
}

}  // namespace packtool
