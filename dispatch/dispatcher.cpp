#include "dispatch/dispatcher.h"

#include "dispatch/command_table.h"
#include "platform/messages.h"

namespace {

// The rules the dispatcher applies before the handler runs; the others reach the handler as
// read (kParts and kRefsWhenUsed: the command expands them itself, as its family says).
bool ExpandedBeforeCall(Expansion how) {
  return how == Expansion::kVars || how == Expansion::kRefs || how == Expansion::kFull ||
         how == Expansion::kFullOrSkip;
}

// Expands `*text` by `how` into `store` and points `*text` at it. False when the expansion
// fails.
bool ExpandForCall(const char** text, Expansion how, TString& store) {
  if (!ExpandedBeforeCall(how)) return true;
  store = *text;
  if (ApplyExpansion(store, how) != 0) return false;
  *text = store.c_str();
  return true;
}

}  // namespace

int ExecuteCommand(const char* key, const char* value, const Procedure& procedure) {
  // Before every entry, whatever it is, so dialogs stay responsive during long scripts.
  PumpMessages();
  const CommandRow* row = MatchCommandRow(key);
  if (!row) return 0;
  const char* operand = row->test == KeyTest::kSign ? key + 1 : key;
  // The operand first, then the value: a failed expansion stops the command before it acts,
  // and fails it unless the row says the command is then skipped.
  TString expandedOperand;
  TString expandedValue;
  if (!ExpandForCall(&operand, row->operand, expandedOperand))
    return row->operand == Expansion::kFullOrSkip ? 0 : 1;
  if (!ExpandForCall(&value, row->value, expandedValue))
    return row->value == Expansion::kFullOrSkip ? 0 : 1;
  return row->handler(CommandCall{key, operand, value, procedure});
}

Procedure ProcedureFor(WindowHandle window) {
  return Procedure{window, ExecuteCommand};
}
