#include "actions/system_commands.h"

#include <string.h>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/multimedia.h"
#include "platform/tstring.h"
#include "platform/window_control.h"
#include "script/cancel.h"
#include "script/expansion.h"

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

int CommandWaitFor(const char* value) {
  TString text(value);
  if (ExpandRefs(text) != 0) return 1;
  int32_t remaining = ReadDecimal(text.c_str());
  while (remaining > 0) {
    PumpMessages();
    uint32_t slice = remaining < static_cast<int32_t>(kWaitSliceMs)
                         ? static_cast<uint32_t>(remaining)
                         : kWaitSliceMs;
    if (TakeCancelRequest(slice)) return 1;
    remaining -= static_cast<int32_t>(slice);
  }
  return 0;
}

int CommandWaitTo(const char* value) {
  TString text(value);
  if (ExpandRefs(text) != 0) return 1;
  // "%d:%d": blanks may precede each number, the colon follows the hour directly.
  const char* p = text.c_str();
  int32_t hour = 0;
  int32_t minute = 0;
  if (!ReadNumber(&p, true, &hour) || *p++ != ':' || !ReadNumber(&p, true, &minute)) return 0;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return 0;
  for (;;) {
    int nowHour = 0;
    int nowMinute = 0;
    sys::LocalHourMinute(&nowHour, &nowMinute);
    if (nowHour == hour && nowMinute == minute) return 0;
    PumpMessages();
    if (TakeCancelRequest(kWaitSliceMs)) return 1;
  }
}

int CommandMci(const char* value) {
  TString command(value);
  if (ExpandRefs(command) != 0) return 1;
  sys::MciSendString(command.c_str(), nullptr, 0);
  return 0;
}

bool DeferRestarts = false;
bool RestartNeeded = false;

int CommandExitWindows(unsigned flags) {
  if (DeferRestarts) {
    RestartNeeded = true;
    return 0;
  }
  // Windows only begins to end here; the section goes on meanwhile.
  sys::EndWindows(flags);
  return 0;
}

int CommandSendCommand(const char* value) {
  const char* first = strchr(value, ',');
  const char* second = first ? strchr(first + 1, ',') : nullptr;
  const char* third = second ? strchr(second + 1, ',') : nullptr;
  if (!third) return 1;
  TString className = Field(value, first);
  TString title = Field(first + 1, second);
  TString identifier = Field(second + 1, third);
  TString parameter = Field(third + 1, third + 1 + strlen(third + 1));
  WindowHandle window = sys::FindTopWindow(className.c_str(), title.c_str());
  if (window) {
    int64_t wParam =
        static_cast<int64_t>(ReadDecimal(identifier.c_str())) + kAcceleratorNotification;
    sys::PostCommand(window, static_cast<uintptr_t>(wParam),
                     static_cast<intptr_t>(ReadDecimal(parameter.c_str())));
  }
  return 0;
}

int CommandTitle(const char* value, WindowHandle window) {
  TString caption(value);
  if (ExpandRefs(caption) != 0) return 1;
  sys::SetCaption(window, caption.c_str());
  sys::RenameApplication(caption.c_str());
  return 0;
}
