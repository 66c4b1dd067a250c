// The shell-link reader (host::ReadShellLink), and the writer on what it read: a shortcut that
// reads must write, and what is written must read back to the same properties.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "platform/host/shell_link_file.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "shell_link_fuzz: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::ShellLinkProperties link;
  int status = host::ReadShellLink(data, size, &link);
  if (status != host::kShellLinkOk) {
    Check(link == host::ShellLinkProperties(), "a refused file leaves properties behind");
    return 0;
  }
  std::string bytes;
  Check(host::WriteShellLink(link, &bytes) == host::kShellLinkOk,
        "what was read cannot be written");
  host::ShellLinkProperties again;
  Check(host::ReadShellLink(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            &again) == host::kShellLinkOk,
        "what was written does not read");
  Check(again == link, "what was written reads back differently");
  return 0;
}
