#include "tests/e2e/dialog_driver.h"

namespace e2e {

namespace {

// Between two looks for a dialog, or for its end.
constexpr DWORD kPollMs = 20;
// A window of a hung installer must not hang the test.
constexpr UINT kSendTimeoutMs = 5000;

struct Search {
  DWORD processId;
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM raw) {
  Search* search = reinterpret_cast<Search*>(raw);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  char className[16];
  if (!GetClassNameA(window, className, sizeof className) || lstrcmpA(className, "#32770") != 0)
    return TRUE;
  if (search->caption && WindowText(window) != search->caption) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& exe, const std::vector<std::string>& args,
                               const std::string& workDir) {
  StartProgram(exe, args, workDir, &process_);
}

RunningProgram::~RunningProgram() {
  if (started() && !waited_) AwaitProgram(&process_, 0);
}

RunOutcome RunningProgram::Wait(DWORD timeoutMs) {
  if (!started() || waited_) return RunOutcome();
  waited_ = true;
  return AwaitProgram(&process_, timeoutMs);
}

HWND FindDialog(DWORD processId, const wchar_t* caption) {
  Search search{processId, caption, nullptr};
  EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForDialog(const RunningProgram& program, const wchar_t* caption, DWORD timeoutMs) {
  if (!program.started()) return nullptr;
  DWORD start = GetTickCount();
  for (;;) {
    if (HWND dialog = FindDialog(program.id(), caption)) return dialog;
    // The program ended (the wait saw it), or the time is up.
    if (WaitPumping(program.handle(), kPollMs) || GetTickCount() - start >= timeoutMs)
      return FindDialog(program.id(), caption);
  }
}

bool WaitUntilClosed(HWND dialog, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (IsWindow(dialog) && IsWindowVisible(dialog)) {
    if (GetTickCount() - start >= timeoutMs) return false;
    HANDLE none = nullptr;
    MsgWaitForMultipleObjects(0, &none, FALSE, kPollMs, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return true;
}

std::wstring WindowText(HWND window) {
  wchar_t text[512] = L"";
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof text / sizeof text[0],
                           reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           &copied))
    return L"";
  return std::wstring(text, copied);
}

std::wstring ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control ? WindowText(control) : L"";
}

bool SetControlText(HWND dialog, int id, const std::string& text) {
  HWND control = GetDlgItem(dialog, id);
  DWORD_PTR result = 0;
  return control &&
         SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &result) &&
         result == TRUE;
}

bool ClickButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && PostMessageA(button, BM_CLICK, 0, 0);
}

bool PressKey(HWND dialog, int virtualKey) {
  // Bit 30 and 31 of a release: the key was down and is being released.
  return PostMessageA(dialog, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1) &&
         PostMessageA(dialog, WM_KEYUP, static_cast<WPARAM>(virtualKey), 0xC0000001);
}

bool CloseThroughSystemMenu(HWND dialog) {
  return PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace e2e
