#include "check/checker.h"

#include <string.h>

#include "check/context.h"
#include "check/journal_use.h"
#include "check/sections.h"
#include "dispatch/command_table.h"
#include "script/section_runner.h"

namespace check {
namespace {

// Words of the first few cut entries; the rest are counted.
constexpr size_t kMaxNamedEntries = 5;

bool WalkedRoles(unsigned roles) {
  return (roles & kWalkedRoles) != 0;
}

void CheckInRole(Context& context, const Section& section, unsigned role) {
  switch (role) {
    case kProcedureRole:
      return CheckProcedure(context, section, true);
    case kCasesRole:
      return CheckCases(context, section);
    case kRegistryRole:
      return CheckRegistrySection(context, section);
    case kIniRole:
      return CheckIniSection(context, section);
    case kVersionRole:
      return CheckVersionSection(context, section);
    case kLinkRole:
      return CheckLinkSection(context, section);
    case kDialogRole:
      return CheckDialogSection(context, section);
    case kRecordsRole:
      return CheckRecordsSection(context, section);
  }
}

void CheckPending(Context& context) {
  const Section* section;
  unsigned role;
  while (context.NextPending(&section, &role)) CheckInRole(context, *section, role);
}

// A section that nothing names looks like a procedure when most of its keys are commands; data
// read through profile references may happen to have a key such as "title".
bool LooksLikeProcedure(const Section& section) {
  size_t commands = 0;
  for (const Entry& entry : section.entries)
    if (MatchCommandRow(entry.key.c_str())) ++commands;
  return commands * 2 > section.entries.size();
}

// A later section of a name that an earlier one has: every reader finds the earlier one.
void CheckRepeatedSection(Context& context, const Section& section) {
  const Section* first = context.script.Find(section.name);
  if (!first || first == &section) return;
  std::string text = "the section " + Bracketed(section.name) + " repeats the section of line " +
                     std::to_string(context.script.LineOf(*first)) +
                     ": every reader finds that one";
  if (section.entries.empty())
    context.report.Warning(context.script.LineOf(section), text);
  else
    context.report.Error(context.script.LineOf(section),
                         text + ", so these entries are never read");
}

// The key list a walk reads: an entry without a key, or names past the buffer, end it early.
void CheckKeyList(Context& context, const Section& section) {
  size_t walked = EntriesWalked(section);
  if (walked == section.entries.size()) return;
  const Entry& stop = section.entries[walked];
  size_t after = section.entries.size() - walked - 1;
  int line = context.script.LineOf(stop);
  if (stop.key.empty()) {
    context.report.Error(line, "an entry without a key ends the key list of " +
                                   Bracketed(section.name) +
                                   ": neither it nor any entry after it ever runs (" +
                                   std::to_string(after + 1) + " entries)");
    return;
  }
  std::string names;
  size_t count = 0;
  for (size_t i = walked; i < section.entries.size() && section.entries[i].key.size(); ++i, ++count)
    if (count < kMaxNamedEntries) names += (count ? ", " : "") + Quote(section.entries[i].key);
  if (count > kMaxNamedEntries)
    names += " and " + std::to_string(count - kMaxNamedEntries) + " more";
  context.report.Error(line, "the key names of " + Bracketed(section.name) + " take " +
                                 std::to_string(KeyListBytes(section)) +
                                 " bytes with their NULs, more than the " +
                                 std::to_string(kKeyListSize) +
                                 " a section run reads; these entries never run: " + names);
}

// Keys that repeat an earlier key of the section in any letter case.
void CheckRepeatedKeys(Context& context, const Section& section) {
  // Records repeat their kinds, and are read line by line.
  if (context.RolesOf(section) & kRecordsRole) return;
  bool walked = WalkedRoles(context.RolesOf(section));
  for (const Entry& entry : section.entries) {
    const Entry& first = FirstOfKey(section, entry);
    if (&first == &entry || entry.key.empty()) continue;
    std::string firstLine = std::to_string(context.script.LineOf(first));
    std::string text = first.key == entry.key
                           ? "the key " + Quote(entry.key) + " repeats line " + firstLine +
                                 ", and every read of a key finds its first entry: "
                           : "the key " + Quote(entry.key) + " is " + Quote(first.key) +
                                 " of line " + firstLine +
                                 " in other letter case, and keys are looked up without regard to "
                                 "case: ";
    text += walked ? "this entry runs with line " + firstLine + "'s value " +
                         Quote(RunnerValue(section, first).text)
                   : "every read of this key finds line " + firstLine + "'s entry";
    // With the same value it does what it says, if perhaps not what was meant.
    bool sameValue =
        ReadInto(entry.value, kEntryValueSize).text == ReadInto(first.value, kEntryValueSize).text;
    context.report.Add(context.script.LineOf(entry),
                       sameValue ? Severity::kWarning : Severity::kError, text);
  }
}

}  // namespace

Report CheckScript(std::string text, const CheckOptions& options) {
  ScriptFile script(std::move(text));
  Report report;
  Context context(script, report, options);
  script.ReportByteOrderMark(report);

  for (const std::string& start : options.startSections) {
    if (const Section* section = script.Find(start))
      context.AddRole(*section, kProcedureRole);
    else
      report.Error(1, "the script has no section " + Quote(start) + " to start in");
  }
  CheckPending(context);
  // Sections that nothing names may still be run: started by name, or named through a
  // variable. One that looks like a procedure is checked as one, gently.
  for (const Section& section : script.sections()) {
    if (script.Find(section.name) != &section || context.RolesOf(section) != 0) continue;
    if (!LooksLikeProcedure(section)) continue;
    context.MarkRole(section, kProcedureRole);
    CheckProcedure(context, section, false);
    CheckPending(context);
  }

  std::vector<const Section*> records;
  for (const Section& section : script.sections())
    if (context.RolesOf(section) & kRecordsRole) records.push_back(&section);
  script.ReportIgnoredLines(report, records);
  for (const Section& section : script.sections()) {
    CheckRepeatedSection(context, section);
    if (script.Find(section.name) != &section) continue;
    CheckRepeatedKeys(context, section);
    if (WalkedRoles(context.RolesOf(section))) CheckKeyList(context, section);
  }
  context.ReportUnassignedVariables();
  CheckTemplates(context);
  CheckJournalUses(context);
  return report;
}

}  // namespace check

namespace check {

std::string ValueOf(const Entry& entry) {
  return "the value of " + Quote(entry.key);
}

std::string KeyOf(const Entry& entry) {
  return "the key " + Quote(entry.key);
}

void ReportCut(Context& context, const Entry& entry, size_t bufferSize) {
  size_t length = strnlen(entry.value.c_str(), entry.value.size());
  context.report.Error(context.script.LineOf(entry),
                       ValueOf(entry) + " is " + std::to_string(length) +
                           " characters long; it is read into " + std::to_string(bufferSize) +
                           " bytes, so the entry runs with its first " +
                           std::to_string(bufferSize - 1) + " only, up to " +
                           Quote(entry.value.substr(bufferSize > 16 ? bufferSize - 17 : 0,
                                                    bufferSize > 16 ? 16 : bufferSize - 1)));
}

}  // namespace check
