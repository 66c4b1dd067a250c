// Checks of one text against the expansion it goes through: what fails whatever the variables,
// the registry and the profile files hold when the script runs.
#pragma once

#include <string>

#include "check/context.h"
#include "dispatch/command_table.h"

namespace check {

// Where a text stands, for messages: its line and what it is ("the value of \"sub1\"").
struct TextSite {
  int line;
  std::string what;
};

// Checks `text` for the expansion `level` applies to it (the levels ApplyExpansion applies;
// other rules check nothing). An empty kFull text makes the command fail.
void CheckText(Context& context, const std::string& text, Expansion level, const TextSite& site);

// A value kept in a variable and expanded at each use: a "%" without its partner fails every
// use (error); references in angle brackets only fail where the use expands them (warnings).
void CheckStoredText(Context& context, const std::string& text, const TextSite& site);

// A registry path (`valuePath`: a value path, which needs a backslash) written at `site`; what
// a variable or reference at its start gives cannot be known, and is not judged.
void CheckRegistryPath(Context& context, const std::string& path, bool valuePath,
                       const TextSite& site, Severity severity = Severity::kError);

// True when the text holds no "%" and no "<": it reaches its command as written.
bool IsStatic(const std::string& text);

}  // namespace check
