#include "dispatch/dispatcher.h"

#include "dispatch/command_table.h"
#include "platform/messages.h"

int ExecuteCommand(const char* key, const char* value, const Procedure& procedure) {
  // Before every entry, whatever it is, so dialogs stay responsive during long scripts.
  PumpMessages();
  const CommandRow* row = MatchCommandRow(key);
  if (!row) return 0;
  const char* operand = row->test == KeyTest::kSign ? key + 1 : key;
  return row->handler(CommandCall{key, operand, value, procedure});
}

Procedure ProcedureFor(WindowHandle window) {
  return Procedure{window, ExecuteCommand};
}
