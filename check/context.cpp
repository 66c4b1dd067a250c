/*
 * Gathers what the checks of one script learn from each other and hands out the work that is left.
 * NameSection resolves a name and passes the section to AddRole, which queues it for a role;
 * NextPending takes the queue apart, first in, first out. Assignments and uses pile up as sections
 * are read, so ReportUnassignedVariables and KnownValues give final answers only once the queue
 * has run empty.
 */
#include "check/context.h"

#include "app/builtins.h"
#include "check/nearest.h"
#include "check/text_checks.h"

namespace check {

bool IsBuiltin(const std::string& name) {
  for (const char* builtin : kBuiltinNames)
    if (name == builtin) return true;
  return false;
}

void Context::NameSection(const std::string& name, unsigned role, bool expanded, int line,
                          const std::string& who, bool emptyIsNone) {
  if (expanded && !IsStatic(name)) return;
  if (name.empty()) {
    if (!emptyIsNone) report.Error(line, who + " names no section");
    return;
  }
  if (const Section* section = script.Find(name)) {
    AddRole(*section, role);
    return;
  }
  // Built at the first missing name and kept, so a script with many wrong names does not list its
  // sections again each time.
  if (sectionNames_.empty())
    for (const Section& s : script.sections()) sectionNames_.push_back(s.name);
  std::string text = who + " names the section " + Quote(name) + ", which the script does not have";
  std::string nearest = Suggest(name, sectionNames_);
  if (!nearest.empty()) text += " (nearest: " + Quote(nearest) + ")";
  report.Error(line, text);
}

std::string Context::Suggest(const std::string& name, const std::vector<std::string>& candidates) {
  // A call uses up one suggestion even when nothing near is found; after 100 the messages go on
  // without a "nearest" part.
  if (suggestionsLeft_ <= 0) return std::string();
  --suggestionsLeft_;
  return NearestName(name, candidates);
}

void Context::AddRole(const Section& section, unsigned role) {
  unsigned& roles = roles_[&section];
  // This ends cycles: two procedures that name each other are queued once each. A role set by
  // MarkRole also stops here, so that section is not queued for it.
  if (roles & role) return;
  roles |= role;
  pending_.emplace_back(&section, role);
}

bool Context::NextPending(const Section** section, unsigned* role) {
  if (pending_.empty()) return false;
  *section = pending_.front().first;
  *role = pending_.front().second;
  pending_.erase(pending_.begin());
  return true;
}

unsigned Context::RolesOf(const Section& section) const {
  auto found = roles_.find(&section);
  return found == roles_.end() ? 0 : found->second;
}

void Context::AssignVariable(const std::string& name, const std::string* value) {
  if (value)
    knownValues_[name].insert(*value);
  else
    unknownValues_.insert(name);
}

bool Context::KnownValues(const std::string& name, std::vector<std::string>* values) const {
  auto found = knownValues_.find(name);
  // One unknown assignment spoils the set: with "de" and "en" known and a dialog reading the
  // variable back, the answer is false.
  if (found == knownValues_.end() || unknownValues_.count(name) || IsBuiltin(name)) return false;
  values->assign(found->second.begin(), found->second.end());
  return true;
}

void Context::ReportUnassignedVariables() {
  std::set<std::string> reported;
  std::vector<std::string> known(kBuiltinNames, kBuiltinNames + kBuiltinCount);
  for (const auto& k : knownValues_) known.push_back(k.first);
  known.insert(known.end(), unknownValues_.begin(), unknownValues_.end());
  for (const Use& use : uses_) {
    const std::string& name = use.name;
    if (IsBuiltin(name) || knownValues_.count(name) || unknownValues_.count(name)) continue;
    // Once per variable and line.
    if (!reported.insert(name + '\n' + std::to_string(use.line)).second) continue;
    std::string text = "no entry assigns the variable " + Quote(name) + ", so " +
                       (use.tested ? std::string("this test never runs a section")
                                   : Quote("%" + name + "%") + " does not expand");
    std::string nearest = Suggest(name, known);
    if (!nearest.empty())
      text += " (names keep their letter case; nearest: " + Quote(nearest) + ")";
    report.Warning(use.line, text);
  }
}

}  // namespace check
