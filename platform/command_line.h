// Windows command lines built from separate arguments, for the programs that start others (the
// template tool, the sample's driver, the tests). Portable: only text.
#pragma once

#include <string>
#include <vector>

namespace cmdline {

// One argument as the C runtime's splitting (and CommandLineToArgvW) gives it back unchanged:
// as it is when it holds no blank and no quote; else quoted, with a quote inside escaped and
// the backslashes before a quote, or before the closing quote, doubled.
std::string QuoteArgument(const std::string& arg);

// A program's command line: `program` in quotes (the first word is read up to the next quote,
// without escapes; a path holds no quote), then each argument quoted by QuoteArgument.
std::string Join(const std::string& program, const std::vector<std::string>& args);

}  // namespace cmdline
