// tallow-pack: makes one setup.exe from a product's medium folder (see docs/tallow-pack.md).
#include <stdio.h>

#include <string>
#include <vector>

#include "pack/tool/list_command.h"
#include "pack/tool/options.h"
#include "pack/tool/pack_command.h"
#ifdef _WIN32
#include "pack/tool/win32/wide.h"
#include "platform/win32/dll_loading.h"
#endif

namespace {

constexpr int kStatusFailed = 2;

int Fail(const std::string& problem) {
  fprintf(stderr, "tallow-pack: %s\n", problem.c_str());
  return kStatusFailed;
}

// The arguments as UTF-8, whatever the platform hands over.
int Run(int argc, const char* const* argv) {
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

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // It is run from wherever a medium lies, perhaps beside downloaded files.
  dll::RestrictSearch();
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(packtool::Utf8(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return Run(argc, pointers.data());
}
#else
int main(int argc, char** argv) {
  return Run(argc, argv);
}
#endif
