#include "script/command_arguments.h"

#include <string.h>

#include "platform/ascii.h"

namespace {

// Reads an optional sign and at least one digit at `*text` (after blanks when `skipBlanks`);
// false when there is no digit. Values beyond 32 bits are held at the limit.
bool ReadNumber(const char** text, bool skipBlanks, int32_t* number) {
  const char* p = *text;
  if (skipBlanks)
    while (IsAsciiSpace(*p)) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!IsAsciiDigit(*p)) return false;
  int64_t value = 0;
  for (; IsAsciiDigit(*p); ++p)
    if (value <= INT32_MAX) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  *number = static_cast<int32_t>(value);
  *text = p;
  return true;
}

// Strips blanks at both ends of text[begin, end).
TString Field(const char* begin, const char* end) {
  while (begin < end && IsSpaceOrTab(*begin)) ++begin;
  while (end > begin && IsSpaceOrTab(end[-1])) --end;
  return TString(begin, static_cast<size_t>(end - begin));
}

}  // namespace

int32_t ReadDecimal(const char* text) {
  int32_t number = 0;
  return ReadNumber(&text, true, &number) ? number : 0;
}

bool ReadTimeOfDay(const char* text, int32_t* hour, int32_t* minute) {
  const char* p = text;
  if (!ReadNumber(&p, true, hour) || *p++ != ':' || !ReadNumber(&p, true, minute)) return false;
  return *hour >= 0 && *hour <= 23 && *minute >= 0 && *minute <= 59;
}

bool SplitSendCommand(const char* value, SendCommandFields* fields) {
  const char* first = strchr(value, ',');
  const char* second = first ? strchr(first + 1, ',') : nullptr;
  const char* third = second ? strchr(second + 1, ',') : nullptr;
  if (!third) return false;
  fields->className = Field(value, first);
  fields->title = Field(first + 1, second);
  fields->identifier = Field(second + 1, third);
  fields->parameter = Field(third + 1, third + 1 + strlen(third + 1));
  return true;
}
