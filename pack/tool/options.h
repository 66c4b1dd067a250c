// tallow-pack's command line.
#pragma once

#include <string>

#include "pack/tool/cabinet_writer.h"

namespace packtool {

struct Options {
  bool help = false;
  std::string list;  // --list SETUP.EXE: show it instead of packing
  std::string medium;
  std::string output = "setup.exe";
  std::string stub;  // "" = look beside the program
  Compression compression = Compression::kMszip;
  std::string installer = "tallow.exe";
  std::string arguments;
  // Signing.
  bool sign = false;
  std::string cert;
  std::string key;
  std::string pkcs12;
  std::string password_file;
  std::string password_env;
  std::string timestamp;
};

// False with the reason for a command line that does not make sense.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* problem);

extern const char kUsage[];

}  // namespace packtool
