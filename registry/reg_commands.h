// The single-item registry commands: "#" (write one value), "regaddkey", "regdelkey".
#pragma once

// `valuePath` is the key after "#".
int CommandSetRegValue(const char* valuePath, const char* value);
int CommandRegAddKey(const char* value);
int CommandRegDelKey(const char* value);
