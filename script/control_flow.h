// Assignment and control flow: "%", "sub", "?" (conditional and switch), "error", "abort".
#pragma once

#include <stddef.h>

#include "script/expansion.h"
#include "script/procedure.h"

// The multimedia reply buffer of a bracketed assignment.
constexpr size_t kMciReplySize = 1024;

// The part rules of "?" and "%" (their table rows say kParts); the checker reads the same.
//
// A conditional "?NAME:expected" = section: the variable's name is as written, the expected
// text is expanded before the test, the section only when the test passes, as it runs. A switch
// "?NAME" = cases names its case list as written.
struct ConditionalRules {
  Expansion expected;
  Expansion section;
};
constexpr ConditionalRules kConditionalParts{Expansion::kRefs, Expansion::kRefsWhenUsed};
constexpr Expansion kSwitchCases = Expansion::kAsWritten;
// The ":" that makes the operand of "?" a conditional, or null for a switch.
const char* ConditionalColon(const char* operand);

// An assigned value "[query]rest": the multimedia query is expanded and sent at once, its
// answer and the rest are stored. Any other value is stored as a whole.
struct AssignedRules {
  Expansion query;
  Expansion rest;
};
constexpr AssignedRules kAssignedParts{Expansion::kRefs, Expansion::kStored};
// The "]" that closes a value's leading query, or null when the value has none.
const char* AssignedQueryEnd(const char* value);

// `section` arrives expanded (the table's rows).
int CommandSub(const char* section, const Procedure& procedure);
// `operand` is the key after "?": a conditional when it holds ":", else a switch.
int CommandQuery(const char* operand, const char* value, const Procedure& procedure);
int CommandError(const char* section);
// `name` is the key after "%".
int CommandAssign(const char* name, const char* value);
// Entry handler of a switch's case section.
int MatchCase(const char* label, const char* section, const Procedure& procedure);
