// tallow-pack: makes one setup.exe from a product's medium folder (see docs/tallow-pack.md).
#include <stdio.h>

#include <string>

#include "pack/tool/list_command.h"
#include "pack/tool/options.h"
#include "pack/tool/pack_command.h"

namespace {

constexpr int kStatusFailed = 2;

int Fail(const std::string& problem) {
  fprintf(stderr, "tallow-pack: %s\n", problem.c_str());
  return kStatusFailed;
}

}  // namespace

int main(int argc, char** argv) {
  packtool::Options options;
  std::string problem;
  if (!packtool::ParseOptions(argc, argv, &options, &problem)) {
    fprintf(stderr, "tallow-pack: %s\n%s", problem.c_str(), packtool::kUsage);
    return kStatusFailed;
  }
  if (options.help) {
    fputs(packtool::kUsage, stdout);
    return 0;
  }
  if (!options.list.empty()) {
    return packtool::List(options.list, stdout, &problem) ? 0 : Fail(problem);
  }
  std::string warning;
  bool packed = packtool::Pack(options, &warning, &problem);
  if (!warning.empty()) fprintf(stderr, "tallow-pack: warning: %s\n", warning.c_str());
  if (!packed) return Fail(problem);
  return 0;
}
