// Assignment and control flow: "%", "sub", "?" (conditional and switch), "error", "abort".
#pragma once

#include "platform/tstring.h"

// The section start-up runs when the start section fails; empty until "error" names one.
extern TString ErrorSection;
// State of the innermost running switch, saved and restored around each switch.
extern TString CaseValue;
extern TString DefaultCase;
extern bool CaseMatched;

// The multimedia reply buffer of a bracketed assignment.
constexpr size_t kMciReplySize = 1024;

int CommandSub(const char* value, void* context);
// `operand` is the key after "?": a conditional when it holds ":", else a switch.
int CommandQuery(const char* operand, const char* value, void* context);
int CommandError(const char* value);
// `name` is the key after "%".
int CommandAssign(const char* name, const char* value);
// Entry handler of a switch's case section.
int MatchCase(const char* label, const char* section, void* context);

// Back to the state at process start (tests).
void ResetControlFlowState();
