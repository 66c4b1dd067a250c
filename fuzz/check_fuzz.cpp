// The script checker: any bytes as a script, checked against dialog templates read from a small
// executable; and the same bytes as an executable for the PE resource reader. Every finding
// must be one line that names the file.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "check/checker.h"
#include "check/pe_resources.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "check_fuzz: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check::DialogTemplates templates;
  std::string problem;
  bool read = check::ReadDialogTemplates(data, size, &templates, &problem);
  Check(read || !problem.empty(), "a refused image without a reason");

  templates.names = {"LANGUAGE_", "WELCOME_E"};
  templates.numbers = {101};
  check::CheckOptions options;
  options.templates = &templates;
  std::string output =
      check::CheckScript(std::string(reinterpret_cast<const char*>(data), size), options)
          .Format("f.ini");
  size_t line = 0;
  while (line < output.size()) {
    size_t end = output.find('\n', line);
    Check(end != std::string::npos, "output that does not end in a line break");
    Check(output.compare(line, 6, "f.ini:") == 0, "a line that does not name the file");
    line = end + 1;
  }
  return 0;
}
