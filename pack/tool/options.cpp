/*
 * Turns the command line into an Options in two stages. The loop takes the arguments one by one
 * and stores values through a table of member pointers, so a later value replaces an earlier one;
 * the checks after it judge the combination as a whole, whatever order the options came in. Help
 * returns straight from the loop, and --list returns before the checks that concern packing.
 */
#include "pack/tool/options.h"

#include <string.h>

namespace packtool {

const char kUsage[] =
    "usage: tallow-pack [options] MEDIUM_FOLDER\n"
    "       tallow-pack --list SETUP.EXE\n"
    "Packs a medium folder (the installer, its script and the product's files) into one\n"
    "setup.exe that unpacks it privately and runs the installer.\n"
    "  -o, --output FILE         the setup.exe to write (default: setup.exe)\n"
    "  --stub FILE               the stub program (default: tallow-stub.exe beside tallow-pack,\n"
    "                            then ../win32/tallow-stub.exe from there)\n"
    "  --compression mszip|none  how the cabinet is compressed (default: mszip)\n"
    "  --installer NAME          the medium's file to run (default: tallow.exe)\n"
    "  --args TEXT               arguments put before the ones setup.exe is given\n"
    "  --list SETUP.EXE          show what a setup.exe holds and check that it is whole\n"
    "  --sign                    sign setup.exe with Authenticode (osslsigncode), given\n"
    "    --cert FILE --key FILE  a certificate and its key (PEM), or\n"
    "    --pkcs12 FILE           both in one PKCS#12 file\n"
    "    --password-file FILE    the key's password, read from this file, or\n"
    "    --password-env NAME     from this environment variable\n"
    "    --timestamp URL         a timestamp server (RFC 3161)\n"
    "Exit status: 0 done, 2 a usage error or a failure (no setup.exe is left behind).\n";

namespace {

// One option that takes a value, with the Options member that receives it. A new option of this
// kind needs just a row in the table below, and short_name is null where there is no short form.
struct ValueOption {
  const char* long_name;
  const char* short_name;
  std::string Options::*target;
};

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* problem) {
  static const ValueOption kValues[] = {
      {"--output", "-o", &Options::output},
      {"--stub", nullptr, &Options::stub},
      {"--installer", nullptr, &Options::installer},
      {"--args", nullptr, &Options::arguments},
      {"--list", nullptr, &Options::list},
      {"--cert", nullptr, &Options::cert},
      {"--key", nullptr, &Options::key},
      {"--pkcs12", nullptr, &Options::pkcs12},
      {"--password-file", nullptr, &Options::password_file},
      {"--password-env", nullptr, &Options::password_env},
      {"--timestamp", nullptr, &Options::timestamp},
  };
  // Kept as text until the loop is done, because it has to be translated into an enum value and
  // has no string member to point to.
  std::string compression;
  bool positional_only = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" and an empty argument count as positional, and so does everything after "--",
    // which lets a folder name begin with a dash.
    if (positional_only || arg.empty() || arg[0] != '-' || arg == "-") {
      if (!options->medium.empty()) {
        *problem = "one medium folder only (" + options->medium + ", then " + arg + ")";
        return false;
      }
      options->medium = arg;
      continue;
    }
    if (arg == "--") {
      positional_only = true;
      continue;
    }
    // Later arguments are not looked at, so help works without a medium folder, but a mistake
    // before it is still reported.
    if (arg == "-h" || arg == "--help") {
      options->help = true;
      return true;
    }
    if (arg == "--sign") {
      options->sign = true;
      continue;
    }
    // --name VALUE, --name=VALUE, or -o VALUE.
    std::string name = arg;
    std::string value;
    bool has_value = false;
    size_t equals = arg.find('=');
    // Only long options are split at the equals sign, and at the first one: --args=/x=1 gives the
    // value "/x=1". Written as -o=file, the whole text is looked up as a name and refused as
    // unknown.
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      has_value = true;
    }
    std::string* target = nullptr;
    if (name == "--compression") {
      target = &compression;
    }
    for (const ValueOption& option : kValues) {
      if (name == option.long_name || (option.short_name && name == option.short_name)) {
        target = &(options->*option.target);
      }
    }
    if (!target) {
      *problem = "unknown option " + arg;
      return false;
    }
    if (!has_value) {
      if (i + 1 >= argc) {
        *problem = name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, so a value may begin with a dash.
      // Moving i on keeps the loop from reading it again as an option.
      value = argv[++i];
    }
    *target = value;
    // An empty text means that the option was not given, so an explicitly empty value is turned
    // into one that the check below refuses.
    if (name == "--compression" && compression.empty()) compression = "?";
  }
  if (compression == "mszip" || compression.empty()) {
    options->compression = Compression::kMszip;
  } else if (compression == "none") {
    options->compression = Compression::kNone;
  } else {
    *problem = "--compression is mszip or none, not " + compression;
    return false;
  }
  if (!options->list.empty()) {
    if (!options->medium.empty()) {
      *problem = "--list takes a setup.exe, not a medium folder";
      return false;
    }
    // The packing and signing options are not checked for a listing, which has no use for them.
    return true;
  }
  if (options->medium.empty()) {
    *problem = "no medium folder given";
    return false;
  }
  if (options->installer.empty()) {
    *problem = "--installer needs a name";
    return false;
  }
  bool pem = !options->cert.empty() || !options->key.empty();
  bool password = !options->password_file.empty() || !options->password_env.empty();
  // A signing detail without --sign is refused, so that nobody takes an unsigned setup.exe for a
  // signed one.
  if (!options->sign &&
      (pem || !options->pkcs12.empty() || password || !options->timestamp.empty())) {
    *problem = "the certificate, key, password and timestamp options need --sign";
    return false;
  }
  if (options->sign) {
    // The two sides are equal when both forms are given or neither is, and both cases are wrong.
    // With --cert alone, pem is true and the sides differ, so the second test is what finds the
    // missing key.
    if (pem == !options->pkcs12.empty() ||
        (pem && (options->cert.empty() || options->key.empty()))) {
      *problem = "--sign needs either --cert and --key, or --pkcs12";
      return false;
    }
    if (!options->password_file.empty() && !options->password_env.empty()) {
      *problem = "give the password one way: --password-file or --password-env";
      return false;
    }
  }
  return true;
}

}  // namespace packtool
