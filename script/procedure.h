// Procedures: the script's sections run as procedures, each entry one command.
#pragma once

#include "platform/handles.h"

struct Procedure;

// Carries out one entry of a procedure: the command dispatcher, which sits above every command
// family. It reaches the families that run sections (sub, conditionals, version outcomes,
// dialogs) through the procedure they are handed, so none of them depends on it.
using ProcedureHandler = int (*)(const char* key, const char* value, const Procedure& procedure);

struct Procedure {
  // The context window: owner of launched programs and nested dialogs, target of "title".
  WindowHandle window;
  ProcedureHandler handler;
};

// Runs `section` of the script (ScriptPath) with the procedure's handler and window; the
// status of the run.
int RunProcedure(const char* section, const Procedure& procedure);

// What a command's implementation is handed: the entry and the procedure it runs in.
struct CommandCall {
  const char* key;  // the whole key
  // The key after a sign ("%NAME" gives "NAME"), the whole key for words; then the value after
  // the quote rule. Each expanded as the command's table row says.
  const char* operand;
  const char* value;
  const Procedure& procedure;
};
