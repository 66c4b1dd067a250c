// What the checks of one script share: the script, the report, which sections are read in
// which way, and what the script does with its variables.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "check/checker.h"
#include "check/script_file.h"
#include "dispatch/command_table.h"

namespace check {

// The ways a section is read, one bit each: the command table's section column names them (an
// error procedure is a procedure, run later). One section may be read in several.
constexpr unsigned RoleOf(SectionUse use) {
  return 1u << static_cast<unsigned>(use == SectionUse::kErrorProcedure ? SectionUse::kProcedure
                                                                        : use);
}
constexpr unsigned kProcedureRole = RoleOf(SectionUse::kProcedure);  // entry by entry as commands
constexpr unsigned kCasesRole = RoleOf(SectionUse::kCaseList);
constexpr unsigned kRegistryRole = RoleOf(SectionUse::kRegistrySection);
constexpr unsigned kIniRole = RoleOf(SectionUse::kIniSection);
constexpr unsigned kVersionRole = RoleOf(SectionUse::kVersionSection);
constexpr unsigned kLinkRole = RoleOf(SectionUse::kLinkSection);
constexpr unsigned kDialogRole = RoleOf(SectionUse::kDialogSection);
constexpr unsigned kRecordsRole = RoleOf(SectionUse::kJournalRecords);  // read line by line

// Roles whose sections the section runner walks (their key list and value buffers apply).
constexpr unsigned kWalkedRoles =
    kProcedureRole | kCasesRole | kRegistryRole | kIniRole | kDialogRole;

// A "resid" whose template is looked for once every assignment of the script is known.
struct TemplateUse {
  int line;
  std::string resid;    // as read, before expansion
  std::string section;  // the dialog section's name
  // The sections its page runs while it shows: as it shows ("run"), and when the button of
  // each identifier here is clicked ("buttonN").
  bool runsOnShow;
  std::set<int> buttons;
};

// An entry of a journal command, judged with the others once the script is read.
struct JournalUse {
  enum Kind { kJournal, kRollback, kShared } kind;
  int line;
  std::string value;  // "journal": the path as written
};

class Context {
 public:
  Context(const ScriptFile& script, Report& report, const CheckOptions& options)
      : script(script), report(report), options(options) {}

  // A section named by an entry of `line`. `expanded`: the name is expanded before use, so a
  // name built from references names a section that cannot be known here. A missing section
  // is reported as `who` naming it; an empty name as well unless `emptyIsNone`.
  void NameSection(const std::string& name, unsigned role, bool expanded, int line,
                   const std::string& who, bool emptyIsNone);
  // Gives `section` a role it had not yet; it will be checked in that role.
  void AddRole(const Section& section, unsigned role);
  // Records a role without checking the section in it.
  void MarkRole(const Section& section, unsigned role) { roles_[&section] |= role; }
  // The next section and role still to check; false when none is left.
  bool NextPending(const Section** section, unsigned* role);
  unsigned RolesOf(const Section& section) const;

  // A %NAME% reference in a text that is expanded.
  void UseVariable(const std::string& name, int line) { uses_.push_back({name, line, false}); }
  // A variable a conditional or a switch tests: without it the test runs nothing.
  void TestVariable(const std::string& name, int line) { uses_.push_back({name, line, true}); }
  // An assignment; `value` is the text it stores when that is known here, null otherwise (a
  // value with references, or one a dialog reads back).
  void AssignVariable(const std::string& name, const std::string* value);

  // Warns about variables that are used but never assigned.
  void ReportUnassignedVariables();
  // The texts a variable can hold, when every assignment of it is known; false otherwise.
  bool KnownValues(const std::string& name, std::vector<std::string>* values) const;

  std::vector<TemplateUse> templateUses;
  std::vector<JournalUse> journalUses;

  // The nearest of `candidates` to `name` while suggestions last (a damaged file can ask for
  // thousands of them); empty otherwise.
  std::string Suggest(const std::string& name, const std::vector<std::string>& candidates);

  const ScriptFile& script;
  Report& report;
  const CheckOptions& options;

 private:
  std::map<const Section*, unsigned> roles_;
  std::vector<std::pair<const Section*, unsigned>> pending_;
  struct Use {
    std::string name;
    int line;
    bool tested;
  };
  std::vector<Use> uses_;
  std::map<std::string, std::set<std::string>> knownValues_;
  std::set<std::string> unknownValues_;
  std::vector<std::string> sectionNames_;
  int suggestionsLeft_ = 100;
};

// True when `name` is one of the read-only built-in variables.
bool IsBuiltin(const std::string& name);

}  // namespace check
