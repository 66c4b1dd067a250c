// tallow-lnkinfo: prints the properties of shell shortcut (.lnk) files, read with the
// installer's own shortcut-file reader.
//
//   tallow-lnkinfo FILE.lnk...
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/host/shell_link_file.h"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    host::ShellLinkProperties link;
    if (!in.good() && !in.eof()) {
      printf("%s: cannot be read\n", argv[i]);
      status = 1;
      continue;
    }
    int result = host::ReadShellLink(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &link);
    if (result != host::kShellLinkOk) {
      printf("%s: not a shortcut this reader understands (status %d)\n", argv[i], result);
      status = 1;
      continue;
    }
    printf("%s\n", argv[i]);
    printf("  target             %s\n", link.target.c_str());
    printf("  arguments          %s\n", link.arguments.c_str());
    printf("  working directory  %s\n", link.workingDirectory.c_str());
    printf("  description        %s\n", link.description.c_str());
    printf("  icon               %s,%d\n", link.iconPath.c_str(), static_cast<int>(link.iconIndex));
  }
  return status;
}
