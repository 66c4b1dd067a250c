#include "actions/progman_command.h"

#include "platform/program_manager.h"
#include "platform/tstring.h"
#include "script/expansion.h"

int CommandProgman(const char* operand, const char* arguments) {
  size_t length = 0;
  while (operand[length] && !(operand[length] >= '0' && operand[length] <= '9')) ++length;
  TString command(operand, length);
  TString expanded(arguments);
  if (ExpandRefs(expanded) != 0) return 1;
  // A missing manager, a refused command or a lost conversation are all silent.
  progman::Execute(command.c_str(), expanded.c_str());
  return 0;
}
