#include "script/control_flow.h"

#include <string.h>

#include "platform/multimedia.h"
#include "script/expansion.h"
#include "script/script_state.h"
#include "script/section_runner.h"
#include "script/vars.h"

namespace {

int RunConditional(const char* operand, const char* colon, const char* value,
                   const Procedure& procedure) {
  TString name(operand, static_cast<size_t>(colon - operand));
  TString expected(colon + 1);
  if (ApplyExpansion(expected, kConditionalParts.expected) != 0) return 1;
  int index = Vars->FindVariable(name.c_str(), name.size());
  if (index < 0) return 0;
  TString actual((*Vars)[index].Value);
  if (ExpandRefs(actual) != 0) return 1;
  if (actual != expected) return 0;
  TString section(value);
  if (ApplyExpansion(section, kConditionalParts.section) != 0) return 1;
  return RunProcedure(section.c_str(), procedure);
}

int RunSwitch(const char* name, const char* caseSection, const Procedure& procedure) {
  int index = Vars->FindVariable(name);
  if (index < 0) return 0;

  TString savedValue(static_cast<TString&&>(CaseValue));
  TString savedDefault(static_cast<TString&&>(DefaultCase));
  bool savedMatched = CaseMatched;
  DefaultCase.clear();
  CaseValue = (*Vars)[index].Value;
  CaseMatched = false;

  int status = ExpandRefs(CaseValue);
  if (status == 0) {
    status = ForEachEntry(ScriptPath.c_str(), caseSection, procedure, MatchCase);
    if (!CaseMatched && !DefaultCase.empty()) {
      TString fallback(DefaultCase);
      status = ExpandRefs(fallback);
      if (status == 0) status = RunProcedure(fallback.c_str(), procedure);
    }
  }

  CaseValue = static_cast<TString&&>(savedValue);
  DefaultCase = static_cast<TString&&>(savedDefault);
  CaseMatched = savedMatched;
  return status;
}

}  // namespace

int CommandSub(const char* section, const Procedure& procedure) {
  return RunProcedure(section, procedure);
}

const char* ConditionalColon(const char* operand) {
  return strchr(operand, ':');
}

int CommandQuery(const char* operand, const char* value, const Procedure& procedure) {
  const char* colon = ConditionalColon(operand);
  if (colon) return RunConditional(operand, colon, value, procedure);
  return RunSwitch(operand, value, procedure);
}

// The case list's labels and sections are expanded here, as the switch reads them: the table's
// rules cover only the entry that names the list.
int MatchCase(const char* label, const char* section, const Procedure& procedure) {
  if (strcmp(label, "*") == 0) {
    DefaultCase = section;
    return 0;
  }
  TString expanded(label);
  if (ExpandRefs(expanded) != 0) return 1;
  if (expanded != CaseValue) return 0;
  CaseMatched = true;
  TString target(section);
  if (ExpandRefs(target) != 0) return 1;
  return RunProcedure(target.c_str(), procedure);
}

int CommandError(const char* section) {
  ErrorSection = section;
  return 0;
}

const char* AssignedQueryEnd(const char* value) {
  const char* close = strchr(value, ']');
  return value[0] == '[' ? close : nullptr;
}

int CommandAssign(const char* name, const char* value) {
  TString newValue(value);
  if (const char* close = AssignedQueryEnd(value)) {
    TString command(value + 1, static_cast<size_t>(close - value - 1));
    if (ApplyExpansion(command, kAssignedParts.query) != 0) return 1;
    char reply[kMciReplySize];
    sys::MciSendString(command.c_str(), reply, sizeof reply);
    reply[kMciReplySize - 1] = '\0';
    newValue = reply;
    newValue.append(close + 1);
  }
  int index = Vars->FindOrAddVariable(name);
  TVariable& variable = (*Vars)[index];
  if (variable.ReadOnly) return 1;
  variable.Value = static_cast<TString&&>(newValue);
  return 0;
}
