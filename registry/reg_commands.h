// The single-item registry commands: "#" (write one value), "regaddkey", "regdelkey".
#pragma once

// Each text arrives expanded as its table row says. `valuePath` is the key after "#".
int CommandSetRegValue(const char* valuePath, const char* value);
int CommandRegAddKey(const char* path);
int CommandRegDelKey(const char* path);
