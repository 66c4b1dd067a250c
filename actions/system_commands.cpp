#include "actions/system_commands.h"

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/multimedia.h"
#include "platform/tstring.h"
#include "platform/window_control.h"
#include "script/cancel.h"
#include "script/command_arguments.h"

int CommandWaitFor(const char* value) {
  int32_t remaining = ReadDecimal(value);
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
  int32_t hour = 0;
  int32_t minute = 0;
  if (!ReadTimeOfDay(value, &hour, &minute)) return 0;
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
  sys::MciSendString(value, nullptr, 0);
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
  SendCommandFields fields;
  if (!SplitSendCommand(value, &fields)) return 1;
  WindowHandle window = sys::FindTopWindow(fields.className.c_str(), fields.title.c_str());
  if (window) {
    int64_t wParam =
        static_cast<int64_t>(ReadDecimal(fields.identifier.c_str())) + kAcceleratorNotification;
    sys::PostCommand(window, static_cast<uintptr_t>(wParam),
                     static_cast<intptr_t>(ReadDecimal(fields.parameter.c_str())));
  }
  return 0;
}

int CommandTitle(const char* value, WindowHandle window) {
  sys::SetCaption(window, value);
  sys::RenameApplication(value);
  return 0;
}
