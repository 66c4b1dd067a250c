// What the checker reports: findings at lines of the script, printed the way compilers print
// theirs ("file:line: error: text"), in line order.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace check {

enum class Severity { kWarning, kError };

struct Diagnostic {
  int line;
  Severity severity;
  std::string text;
};

class Report {
 public:
  void Add(int line, Severity severity, std::string text);
  void Error(int line, std::string text) { Add(line, Severity::kError, std::move(text)); }
  void Warning(int line, std::string text) { Add(line, Severity::kWarning, std::move(text)); }

  bool HasErrors() const;
  // In line order; findings of one line in the order they were made.
  std::vector<Diagnostic> Sorted() const;
  // One "name:line: error: text" line per finding, in line order.
  std::string Format(const std::string& fileName) const;

 private:
  std::vector<Diagnostic> diagnostics_;
  std::set<std::string> seen_;  // line, severity and text of each finding made
};

// A script text inside a message: in double quotes, control bytes as \xNN, a long text cut
// in the middle, so that one finding stays one line whatever the script holds.
std::string Quote(const std::string& text);
// A section's name inside a message, as Quote shows a text but in brackets: "[name]".
std::string Bracketed(const std::string& name);

}  // namespace check
