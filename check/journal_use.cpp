// The commands of the install journal: what a "journal" path must look like to become a file,
// and the commands that do nothing, or something that nothing takes back, without one.
#include "check/journal_use.h"

#include <ctype.h>

#include "check/text_checks.h"

namespace check {
namespace {

// The text as written outside "%NAME%" and "<...>": what no variable or reference can change.
std::string WrittenParts(const std::string& text) {
  std::string written;
  size_t depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (depth == 0 && c == '%') {
      size_t close = text.find('%', i + 1);
      if (close == std::string::npos) break;
      i = close;
    } else if (c == '<') {
      ++depth;
    } else if (c == '>' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      written += c;
    }
  }
  return written;
}

bool IsFullPath(const std::string& path) {
  bool drive = path.size() >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
               (path[2] == '\\' || path[2] == '/');
  return drive || path.compare(0, 2, "\\\\") == 0;
}

}  // namespace

void CheckJournalPath(Context& context, const std::string& value, const TextSite& site) {
  // A value that can name no file is kept empty: it is compared with no other.
  context.journalUses.push_back({JournalUse::kJournal, site.line, std::string()});
  std::string written = WrittenParts(value);
  size_t bad = written.find_first_of("*?\"|");
  if (bad != std::string::npos) {
    context.report.Error(site.line, site.what + " holds " + Quote(written.substr(bad, 1)) +
                                        ", which no file name may hold: the journal cannot be "
                                        "created, so the command fails");
    return;
  }
  if (!value.empty() && (value.back() == '\\' || value.back() == '/')) {
    context.report.Error(site.line, site.what + " ends in " +
                                        Quote(value.substr(value.size() - 1)) +
                                        ": it names a directory, not the file to write the "
                                        "journal into, so the command fails");
    return;
  }
  if (value.empty()) return;  // reported as a text that does not expand
  context.journalUses.back().value = value;
  // "(FOLDER)\..." and references give full paths when they expand.
  if (IsStatic(value) && value[0] != '(' && !IsFullPath(value)) {
    context.report.Warning(site.line, site.what + " is " + Quote(value) +
                                          ", not a full path: the journal is written wherever "
                                          "the current directory is when the script runs");
  }
}

void NoteJournalCommand(Context& context, JournalUse::Kind kind, int line) {
  context.journalUses.push_back({kind, line, std::string()});
}

void CheckJournalUses(Context& context) {
  bool journaled = false;
  const JournalUse* first = nullptr;  // the first journal that names a file
  for (const JournalUse& use : context.journalUses) {
    if (use.kind != JournalUse::kJournal) continue;
    journaled = true;
    if (use.value.empty()) continue;
    if (!first) {
      first = &use;
      continue;
    }
    // Different branches may name different files; only both running fails.
    if (IsStatic(use.value) && IsStatic(first->value) && Lower(use.value) != Lower(first->value))
      context.report.Warning(
          use.line, "this \"journal\" names " + Quote(use.value) + ", another file than line " +
                        std::to_string(first->line) + "'s " + Quote(first->value) +
                        ": when both run, it fails with status 1");
  }
  if (journaled) return;
  for (const JournalUse& use : context.journalUses) {
    if (use.kind == JournalUse::kRollback)
      context.report.Warning(use.line,
                             "\"rollback\" without any \"journal\" in the script "
                             "does nothing: a failed run is not taken back");
    if (use.kind == JournalUse::kShared)
      context.report.Warning(use.line,
                             "\"shared\" without any \"journal\" in the script counts "
                             "the file for good: no uninstall takes the count back");
  }
}

}  // namespace check
