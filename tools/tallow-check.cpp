// tallow-check: reads an install script the way tallow.exe does and reports, as compilers do,
// what would go wrong when it runs.
//
//   tallow-check SCRIPT [--exe INSTALLER.exe] [--section NAME]...
//
// Exit status: 0 no errors (warnings may have been printed), 1 errors, 2 a usage error or a
// script or executable that cannot be read.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "check/checker.h"
#include "check/pe_resources.h"
#include "platform/whole_file.h"
#ifdef _WIN32
#include "platform/win32/dll_loading.h"
#endif

namespace {

constexpr int kStatusErrors = 1;
constexpr int kStatusUsage = 2;

int Usage() {
  fputs(
      "usage: tallow-check SCRIPT [--exe INSTALLER.exe] [--section NAME]...\n"
      "  --exe      also check that the dialog templates the script names are in that "
      "executable,\n"
      "             and their progress bars\n"
      "  --section  a section tallow.exe is started in (default: main); may be repeated\n",
      stderr);
  return kStatusUsage;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // It is run from wherever a script lies, often beside a downloaded installer.
  dll::RestrictSearch();
#endif
  const char* script = nullptr;
  const char* exe = nullptr;
  check::CheckOptions options;
  std::vector<std::string> sections;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--exe") == 0 && i + 1 < argc) {
      exe = argv[++i];
    } else if (strcmp(argv[i], "--section") == 0 && i + 1 < argc) {
      sections.push_back(argv[++i]);
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return Usage();
    } else if (!script) {
      script = argv[i];
    } else {
      return Usage();
    }
  }
  if (!script) return Usage();
  if (!sections.empty()) options.startSections = sections;

  std::string text;
  if (!ReadWholeFile(script, &text)) {
    fprintf(stderr, "tallow-check: %s: cannot be read\n", script);
    return kStatusUsage;
  }
  check::DialogTemplates templates;
  if (exe) {
    std::string image;
    std::string problem;
    if (!ReadWholeFile(exe, &image)) {
      fprintf(stderr, "tallow-check: %s: cannot be read\n", exe);
      return kStatusUsage;
    }
    if (!check::ReadDialogTemplates(reinterpret_cast<const unsigned char*>(image.data()),
                                    image.size(), &templates, &problem)) {
      fprintf(stderr, "tallow-check: %s: %s\n", exe, problem.c_str());
      return kStatusUsage;
    }
    options.templates = &templates;
    options.templatesFile = exe;
  }
  check::Report report = check::CheckScript(std::move(text), options);
  fputs(report.Format(script).c_str(), stdout);
  return report.HasErrors() ? kStatusErrors : 0;
}
