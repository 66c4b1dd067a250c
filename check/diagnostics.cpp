/*
 * Collects findings, drops exact repeats and prints the rest in line order. Error and Warning both
 * go through Add, where repeats are caught; Sorted and Format work on a copy, so findings can
 * still be added afterwards. Callers pass script texts through Quote or Bracketed first, since Add
 * and Format escape nothing.
 */
#include "check/diagnostics.h"

#include <stdio.h>

#include <algorithm>

namespace check {
namespace {

// Longer texts keep their beginning and end.
constexpr size_t kMaxQuoted = 72;

void AppendEscaped(std::string& out, const std::string& text) {
  // Taken as unsigned, a byte such as 0xE9 passes unchanged; as a negative char it would count as
  // a control byte.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
}

// The text escaped, a long one cut in the middle.
std::string Shown(const std::string& text) {
  std::string out;
  if (text.size() <= kMaxQuoted) {
    AppendEscaped(out, text);
  } else {
    AppendEscaped(out, text.substr(0, kMaxQuoted / 2));
    out += "...";
    // Of 100 bytes the first 36 and the last 28 stay. Cutting comes before escaping, so no \xNN is
    // split, though escapes can lengthen the result.
    AppendEscaped(out, text.substr(text.size() - kMaxQuoted / 2 + 8));
  }
  return out;
}

}  // namespace

void Report::Add(int line, Severity severity, std::string text) {
  // A text read by more than one reader may be found faulty by each: say it once.
  std::string key = std::to_string(line) + (severity == Severity::kError ? 'e' : 'w') + text;
  if (!seen_.insert(std::move(key)).second) return;
  diagnostics_.push_back(Diagnostic{line, severity, std::move(text)});
}

bool Report::HasErrors() const {
  for (const Diagnostic& d : diagnostics_)
    if (d.severity == Severity::kError) return true;
  return false;
}

std::vector<Diagnostic> Report::Sorted() const {
  std::vector<Diagnostic> sorted = diagnostics_;
  // The sort must be stable, or findings of one line could change places.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  return sorted;
}

std::string Report::Format(const std::string& fileName) const {
  std::string out;
  for (const Diagnostic& d : Sorted()) {
    out += fileName + ":" + std::to_string(d.line) + ": ";
    out += d.severity == Severity::kError ? "error: " : "warning: ";
    out += d.text;
    out += '\n';
  }
  return out;
}

std::string Quote(const std::string& text) {
  return "\"" + Shown(text) + "\"";
}

std::string Bracketed(const std::string& name) {
  return "[" + Shown(name) + "]";
}

}  // namespace check
