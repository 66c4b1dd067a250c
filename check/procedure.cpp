// Procedures and the case lists of switches: each entry as the dispatcher carries it out.
#include "app/builtins.h"
#include "check/journal_use.h"
#include "check/nearest.h"
#include "check/sections.h"
#include "check/text_checks.h"
#include "dispatch/command_table.h"
#include "script/command_arguments.h"
#include "script/control_flow.h"
#include "script/expansion.h"
#include "script/section_runner.h"

namespace check {
namespace {

// Labels the entry for NameSection, so a message about a section can say which entry names it.
std::string Who(const Entry& entry) {
  return Quote(entry.key);
}

size_t CountOf(const std::string& text, char c) {
  size_t count = 0;
  for (char t : text) count += t == c;
  return count;
}

// "^file{section}entry": split as written, before any expansion.
void CheckProfileTarget(Context& context, const std::string& target, const TextSite& site) {
  // The split works on the unexpanded text and comes first because each part has its own expansion
  // rule. When it fails, there are no parts to check, so the error is the only report for this
  // target.
  ProfileTarget parts;
  if (!SplitProfileTarget(target.c_str(), &parts)) {
    // Picks the wording of the error: "a.ini" has no "{" at all, while "a.ini{Main" has one that
    // is never closed.
    size_t open = target.find('{');
    context.report.Error(
        site.line,
        site.what + " needs the form \"^file{section}entry\": " +
            (open == std::string::npos ? "it has no \"{\"" : "it has no \"}\" after \"{\"") +
            ", so the command fails");
    return;
  }
  const ProfileTargetRules& rules = kProfileTargetParts;
  // The file part may be left out, so an empty one is passed over. The section and the entry are
  // checked even when empty.
  if (!parts.file.empty()) CheckText(context, parts.file.c_str(), rules.file, site);
  CheckText(context, parts.section.c_str(), rules.section, site);
  CheckText(context, parts.entry.c_str(), rules.entry, site);
}

// Checks the stored value and then registers the variable with the context, which TestVariable and
// later checks rely on. The name is registered even after an error about a built-in. A null value
// means the content is known only at run time.
void CheckAssignment(Context& context, const std::string& name, const std::string& value,
                     const TextSite& site) {
  if (IsBuiltin(name)) {
    context.report.Error(site.line, "the built-in variable " + Quote(name) +
                                        " is read-only: assigning it fails and stops the section");
  } else {
    for (const char* builtin : kBuiltinNames) {
      // Only names that IsBuiltin refused get here, so a match after lowering both sides means
      // that the letter case alone differs.
      if (Lower(name) == Lower(builtin))
        context.report.Warning(site.line, "the variable " + Quote(name) +
                                              " differs from the built-in " + Quote(builtin) +
                                              " only in letter case: it is another variable");
    }
  }
  if (const char* end = AssignedQueryEnd(value.c_str())) {
    // A multimedia query: its text is expanded now, its answer and the rest are stored.
    size_t close = static_cast<size_t>(end - value.c_str());
    CheckText(context, value.substr(1, close - 1), kAssignedParts.query, site);
    // Ties the call below to the rule table: if the rule for the rest changes there, the build
    // stops here instead of the check silently applying the wrong rule.
    static_assert(kAssignedParts.rest == Expansion::kStored, "the rest is checked as stored");
    CheckStoredText(context, value.substr(close + 1), site);
    context.AssignVariable(name, nullptr);
    return;
  }
  CheckStoredText(context, value, site);
  // The pointer refers to the caller's string, which lives only as long as the check of this one
  // entry.
  context.AssignVariable(name, IsStatic(value) ? &value : nullptr);
}

void CheckWaitTo(Context& context, const std::string& value, const TextSite& site) {
  // A value that expansion can change has no time to judge yet.
  if (!IsStatic(value)) return;
  int32_t hour = 0;
  int32_t minute = 0;
  if (!ReadTimeOfDay(value.c_str(), &hour, &minute)) {
    context.report.Warning(site.line, site.what + " is " + Quote(value) +
                                          ", no time of day from 0:00 to 23:59: the command "
                                          "returns at once");
  }
}

// A pattern whose last name has a "*" before a three-letter extension ("*.htm"): where the
// volume keeps short names, Windows also matches that extension's longer forms ("x.html" is
// "X~1.HTM"), which the host does not.
void CheckShortNameMatch(Context& context, const std::string& pattern, const TextSite& site) {
  // Only the last name counts, so a "*" or a dot in a directory is ignored: "C:\docs\*.htm" is
  // judged as "*.htm".
  size_t slash = pattern.find_last_of("\\/:");
  std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  size_t dot = last.rfind('.');
  // A name holding "%" or "<" is not judged as written, and one without a dot has no extension to
  // compare.
  if (last.find_first_of("%<") != std::string::npos || dot == std::string::npos) return;
  std::string extension = last.substr(dot + 1);
  // find gives npos when there is no "*", which is greater than any dot position, so "a.htm"
  // leaves here too. "*.htm" has its "*" at 0 and its dot at 1 and goes on to the warning.
  if (extension.size() != 3 || extension.find_first_of("*?") != std::string::npos ||
      last.find('*') > dot)
    return;
  context.report.Warning(site.line, site.what + " ends in " + Quote(last) +
                                        ": on Windows it also matches longer extensions that "
                                        "begin with " +
                                        Quote(extension) + " (through short names)");
}

// The section a command's value names and whether the name is expanded, by the table's section
// and value columns: a new command that names a section needs no code here.
void NameValueSection(Context& context, const CommandRow& row, const Entry& entry,
                      const std::string& operand, const std::string& value, int line) {
  SectionUse use = row.section;
  Expansion rule = row.value;
  // The table has one row for both forms of a query, so the operand decides: with a colon the
  // value names a procedure, without one it names a case list. Each form brings its own expansion
  // rule in place of the row's.
  if (use == SectionUse::kQuery) {
    bool conditional = ConditionalColon(operand.c_str()) != nullptr;
    use = conditional ? SectionUse::kProcedure : SectionUse::kCaseList;
    rule = conditional ? kConditionalParts.section : kSwitchCases;
  }
  if (use == SectionUse::kNone) return;
  unsigned role = RoleOf(use);
  // A procedure's empty name runs nothing; any other section's is missing.
  context.NameSection(value, role, rule != Expansion::kAsWritten, line, Who(entry),
                      role == kProcedureRole);
}

// Checks one entry in the order of its run: find the command by key, read the value as the runner
// does, check both texts by the row's rules, then apply what is special to the command. The
// section it names is noted last. `named` decides only whether an unmatched key is an error or a
// warning.
void CheckCommand(Context& context, const Section& section, const Entry& entry, bool named) {
  int line = context.script.LineOf(entry);
  const CommandRow* row = MatchCommandRow(entry.key.c_str());
  if (!row) {
    context.report.Add(line, named ? Severity::kError : Severity::kWarning,
                       "no command matches the key " + Quote(entry.key) +
                           " (nearest command word: " + Quote(NearestCommandWord(entry.key)) +
                           "); the entry is ignored");
    return;
  }
  ValueRead read = RunnerValue(section, entry);
  // The checks below go on with the cut text, since that is what the command receives.
  if (read.cut) ReportCut(context, entry, kEntryValueSize);
  const std::string& value = read.text;
  // A sign command is known by the first character of its key, and the rest is its operand; for
  // other commands the operand is the whole key. Taking substr(1) needs a key that is not empty,
  // which holds because EntriesWalked stops at an empty one.
  std::string operand = row->test == KeyTest::kSign ? entry.key.substr(1) : entry.key;
  TextSite keySite{line, KeyOf(entry)};
  TextSite valueSite{line, ValueOf(entry)};
  if (row->test == KeyTest::kSign) CheckText(context, operand, row->operand, keySite);
  CheckText(context, value, row->value, valueSite);

  switch (row->command) {
    case Command::kSendCommand: {
      SendCommandFields fields;
      if (!SplitSendCommand(value.c_str(), &fields)) {
        // The count shows how far the value got: "Edit,,5" has 2 of the three commas.
        context.report.Error(line, ValueOf(entry) + " has " + std::to_string(CountOf(value, ',')) +
                                       " of the three commas between class, title, identifier "
                                       "and parameter: the command fails");
      }
      break;
    }
    case Command::kProfileWrite:
      CheckProfileTarget(context, operand, keySite);
      break;
    case Command::kCopyFiles:
      CheckShortNameMatch(context, operand, keySite);
      break;
    case Command::kFileDel:
      CheckShortNameMatch(context, value, valueSite);
      break;
    case Command::kWaitTo:
      CheckWaitTo(context, value, valueSite);
      break;
    case Command::kWaitFor:
      // One digit anywhere is enough to pass, so "soon" is reported and "5 s" is not.
      if (IsStatic(value) && value.find_first_of("0123456789") == std::string::npos)
        context.report.Warning(line, ValueOf(entry) + " is " + Quote(value) +
                                         ", which holds no number of milliseconds: the command "
                                         "waits 0");
      break;
    case Command::kAssign:
      CheckAssignment(context, operand, value, valueSite);
      break;
    case Command::kQuery: {
      const char* colon = ConditionalColon(operand.c_str());
      // The variable's name ends at the colon: for "lang:en" the colon is at 4, the name is "lang"
      // and the expected text is "en". Without a colon the whole operand is the name.
      size_t nameLength = colon ? static_cast<size_t>(colon - operand.c_str()) : operand.size();
      context.TestVariable(operand.substr(0, nameLength), line);
      if (colon) {
        CheckText(context, colon + 1, kConditionalParts.expected, keySite);
        // The value was already checked by the row's rule above; the conditional form has a rule
        // of its own for it.
        CheckText(context, value, kConditionalParts.section, valueSite);
      }
      break;
    }
    case Command::kJournal:
      CheckJournalPath(context, value, valueSite);
      break;
    case Command::kRollback:
      NoteJournalCommand(context, JournalUse::kRollback, line);
      break;
    case Command::kShared:
      NoteJournalCommand(context, JournalUse::kShared, line);
      break;
    case Command::kSetRegValue:
      // Here the registry path stands in the key, so messages point at the key; the two commands
      // below carry it in the value.
      CheckRegistryPath(context, operand, true, keySite);
      break;
    case Command::kRegAddKey:
    case Command::kRegDelKey:
      CheckRegistryPath(context, value, false, valueSite);
      break;
    default:
      break;
  }
  // Runs for every matched command, including those without a case above; rows that name no
  // section return at once.
  NameValueSection(context, *row, entry, operand, value, line);
}

}  // namespace

void CheckProcedure(Context& context, const Section& section, bool named) {
  // Entries past this count are never reached by the runner, so nothing is reported about them
  // here.
  size_t walked = EntriesWalked(section);
  for (size_t i = 0; i < walked; ++i) {
    const Entry& entry = section.entries[i];
    // A repeated key runs its first entry's value, which is checked there.
    if (IsFirstOfKey(section, entry)) CheckCommand(context, section, entry, named);
  }
}

// Unlike a procedure's entries, these keys are texts to compare and not commands, so no command is
// looked up. Each value names the procedure to run for its case.
void CheckCases(Context& context, const Section& section) {
  size_t walked = EntriesWalked(section);
  for (size_t i = 0; i < walked; ++i) {
    const Entry& entry = section.entries[i];
    // Reads by key find the first entry, so the value of a repeated key never takes effect.
    if (!IsFirstOfKey(section, entry)) continue;
    int line = context.script.LineOf(entry);
    ValueRead read = RunnerValue(section, entry);
    if (read.cut) ReportCut(context, entry, kEntryValueSize);
    // "*" names the default, kept as written and expanded when it runs.
    if (entry.key != "*")
      CheckText(context, entry.key, Expansion::kRefs, TextSite{line, KeyOf(entry)});
    CheckText(context, read.text, Expansion::kRefs, TextSite{line, ValueOf(entry)});
    // The name counts as expanded, and an empty one is accepted: that case simply runs nothing.
    context.NameSection(read.text, kProcedureRole, true, line, Who(entry), true);
  }
}

}  // namespace check
