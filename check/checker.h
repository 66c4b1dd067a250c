// tallow-check's engine: reads a script the way tallow.exe does and reports what would go
// wrong when it runs, without running anything.
#pragma once

#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "check/pe_resources.h"

namespace check {

struct CheckOptions {
  // The sections tallow.exe may be started in; each is checked as a procedure.
  std::vector<std::string> startSections{"main"};
  // The dialog templates of the installer the script ships with; null: "resid" entries are
  // not compared with any.
  const DialogTemplates* templates = nullptr;
  // The file they come from, for messages.
  std::string templatesFile;
};

Report CheckScript(std::string text, const CheckOptions& options);

}  // namespace check
