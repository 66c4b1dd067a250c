#include "script/procedure.h"

#include "script/script_state.h"
#include "script/section_runner.h"

int RunProcedure(const char* section, const Procedure& procedure) {
  return ForEachEntry(ScriptPath.c_str(), section, procedure, procedure.handler);
}
