// Windows, the clock and the end of Windows on the host: what a script asks for is recorded
// for tests and the host runner; the windows other programs would own are ones a test makes.
#include "platform/window_control.h"

#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"

namespace host {
namespace {

struct TopWindow {
  std::string className;
  std::string title;
};

struct WindowState {
  std::vector<TopWindow> windows;  // a window's handle is its index + 1
  std::vector<PostedCommand> posts;
  std::map<WindowHandle, std::string> captions;
  std::string applicationName;
  std::vector<unsigned> exits;
  int hour = -1;  // -1: the real local clock
  int minute = 0;
};

WindowState& State() {
  static WindowState state;
  return state;
}

WindowHandle HandleOf(size_t index) {
  return reinterpret_cast<WindowHandle>(index + 1);
}

}  // namespace

namespace internal {

void ResetWindows() {
  State() = WindowState();
}

}  // namespace internal

WindowHandle AddTopWindow(const char* className, const char* title) {
  State().windows.push_back(TopWindow{className, title});
  return HandleOf(State().windows.size() - 1);
}

const std::vector<PostedCommand>& PostedCommands() {
  return State().posts;
}

std::string WindowCaption(WindowHandle window) {
  auto caption = State().captions.find(window);
  return caption == State().captions.end() ? "" : caption->second;
}

const std::string& ApplicationName() {
  return State().applicationName;
}

const std::vector<unsigned>& ExitWindowsCalls() {
  return State().exits;
}

void SetLocalClock(int hour, int minute) {
  State().hour = hour;
  State().minute = minute;
}

}  // namespace host

namespace sys {

WindowHandle FindTopWindow(const char* className, const char* title) {
  const std::vector<host::TopWindow>& windows = host::State().windows;
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i].className == className && windows[i].title == title) return host::HandleOf(i);
  return nullptr;
}

void PostCommand(WindowHandle window, uintptr_t wParam, intptr_t lParam) {
  host::State().posts.push_back(host::PostedCommand{window, wParam, lParam});
}

void SetCaption(WindowHandle window, const char* text) {
  host::State().captions[window] = text;
}

void RenameApplication(const char* name) {
  host::State().applicationName = name;
}

void EndWindows(unsigned flags) {
  host::State().exits.push_back(flags);
}

void LocalHourMinute(int* hour, int* minute) {
  if (host::State().hour >= 0) {
    *hour = host::State().hour;
    *minute = host::State().minute;
    return;
  }
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  *hour = local.tm_hour;
  *minute = local.tm_min;
}

}  // namespace sys
