// The command dispatcher: the entry handler of every script procedure. It sits above every
// command family and is the one place that knows them all (through the command table).
#pragma once

#include "platform/handles.h"
#include "script/procedure.h"

// Drains the message queue, matches the key and carries the command out; a key that matches
// no command gives 0.
int ExecuteCommand(const char* key, const char* value, const Procedure& procedure);

// The procedure of a section run in the name of `window`: entries carried out by
// ExecuteCommand.
Procedure ProcedureFor(WindowHandle window);
