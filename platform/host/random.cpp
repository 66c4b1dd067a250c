// The system's random numbers on the host: getrandom, after any bytes a test queued.
#include "platform/random.h"

#include <errno.h>
#include <string.h>
#include <sys/random.h>
#include <time.h>

#include <algorithm>
#include <string>

#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"

namespace host {
namespace {

std::string& Queued() {
  static std::string queued;
  return queued;
}

}  // namespace

void QueueRandomBytes(const std::string& bytes) {
  Queued() += bytes;
}

namespace internal {

void ResetRandom() {
  Queued().clear();
}

}  // namespace internal
}  // namespace host

namespace sys {

void RandomBytes(void* buffer, size_t size) {
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  std::string& queued = host::Queued();
  size_t taken = std::min(size, queued.size());
  memcpy(bytes, queued.data(), taken);
  queued.erase(0, taken);
  while (taken < size) {
    ssize_t got = getrandom(bytes + taken, size - taken, 0);
    if (got > 0) {
      taken += static_cast<size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      // A kernel without getrandom: the clock stirs the rest, hard to guess but not secret.
      struct timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      unsigned state = static_cast<unsigned>(now.tv_nsec ^ now.tv_sec);
      for (; taken < size; ++taken) {
        state = state * 1103515245u + 12345u;
        bytes[taken] = static_cast<unsigned char>(state >> 24);
      }
    }
  }
}

}  // namespace sys
