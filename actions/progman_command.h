// "@": one command to the shell's program-group manager.
#pragma once

// `operand` is the key after "@": the command name runs up to its first decimal digit.
int CommandProgman(const char* operand, const char* arguments);
