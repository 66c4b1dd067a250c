// The argument grammars of commands whose value is read as written: parsed here once, for the
// commands that carry them out and for the checker that judges them.
#pragma once

#include <stdint.h>

#include "platform/tstring.h"

// A decimal number as atol reads it: leading blanks, an optional sign, digits up to the first
// other character; 0 without digits. Held within 32 bits instead of overflowing.
int32_t ReadDecimal(const char* text);

// A time of day "%d:%d" ("waitto"): blanks and a sign may precede each number, the colon follows
// the hour directly. False unless it reads as a time from 0:00 to 23:59.
bool ReadTimeOfDay(const char* text, int32_t* hour, int32_t* minute);

// "class, title, identifier, parameter" ("sendcommand"): split at the first three commas, each
// field without blanks at either end; the parameter is the rest. False when a comma is missing.
struct SendCommandFields {
  TString className;
  TString title;
  TString identifier;
  TString parameter;
};
bool SplitSendCommand(const char* value, SendCommandFields* fields);
