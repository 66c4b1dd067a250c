// Assignment and control flow: "%", "sub", "?" (conditional and switch), "error", "abort".
#pragma once

#include <stddef.h>

#include "script/procedure.h"

// The multimedia reply buffer of a bracketed assignment.
constexpr size_t kMciReplySize = 1024;

int CommandSub(const char* value, const Procedure& procedure);
// `operand` is the key after "?": a conditional when it holds ":", else a switch.
int CommandQuery(const char* operand, const char* value, const Procedure& procedure);
int CommandError(const char* value);
// `name` is the key after "%".
int CommandAssign(const char* name, const char* value);
// Entry handler of a switch's case section.
int MatchCase(const char* label, const char* section, const Procedure& procedure);
