// sample-driver: plays the person in front of an installer's dialogs, one command at a time.
//
//   sample-driver.exe INSTALLER.exe [ARGUMENTS...]
//
// Starts the installer, then reads commands from standard input, one a line, and answers each
// with one line on standard output, so that a shell script can take a screenshot between
// seeing a dialog and answering it:
//
//   wait [SECONDS]         next dialog of the installer (or of a program it started, as
//                          setup.exe starts the installer) that was not reported before:
//                          "dialog HWND LEFT TOP WIDTH HEIGHT CAPTION" (screen pixels, caption
//                          in UTF-8), "exit CODE" when the installer has ended, or "timeout"
//   click ID               clicks button ID (a check box is toggled first, as a click does)
//   settext ID TEXT        sets the text of control ID (TEXT in UTF-8, may hold blanks)
//   select ID INDEX        selects item INDEX of list box ID
//   close                  the system menu's Close (the close box)
//   caption                the dialog's caption now (it changes while a section runs)
//   progress               the copy's progress bar (control 4001): "progress POSITION TOP"
//   exit [SECONDS]         waits for the installer to end: "exit CODE" or "timeout"
//
// The commands that act on a dialog answer "ok", or "error MESSAGE" when there is no dialog or
// no such control. SECONDS (60 when left out) is a whole number up to a day's; "error" answers
// any other. End of input ends the driver, which leaves the installer running.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
// After windows.h, whose types they use: the progress bar's messages, the process snapshot.
#include <commctrl.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/win32/dll_loading.h"

namespace {

const int kLineSize = 1024;
const int kTextSize = 512;
const DWORD kPoll = 20;
// A dialog is reported once it has handled what was sent to it and had time to paint.
const DWORD kSettle = 250;
const UINT kSendTimeout = 5000;
const UINT kClickWait = 2000;
// The longest wait asked for; its milliseconds fit a DWORD.
const long kMaxWaitSeconds = 86400;

struct Search {
  DWORD process;
  HWND skip;
  HWND found;
};

// Whether `process` was started by `parent`: a setup.exe shows no dialog of its own, the
// installer it starts does.
bool StartedBy(DWORD process, DWORD parent) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  bool started = false;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == process) {
      started = entry.th32ParentProcessID == parent;
      break;
    }
  }
  CloseHandle(snapshot);
  return started;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM raw) {
  Search* search = reinterpret_cast<Search*>(raw);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (window == search->skip || !IsWindowVisible(window)) return TRUE;
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, "#32770") != 0) return TRUE;
  if (process != search->process && !StartedBy(process, search->process)) return TRUE;
  search->found = window;
  return FALSE;
}

void Reply(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  fflush(stdout);
}

void ToUtf8(const wchar_t* text, char* out, int size) {
  if (!WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, nullptr, nullptr)) out[0] = '\0';
}

void ReplyCaption(const char* prefix, HWND dialog) {
  wchar_t caption[kTextSize] = L"";
  DWORD_PTR ignored;
  // GetWindowText of another process's window reads what the system keeps, without asking it.
  SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeout, &ignored);
  GetWindowTextW(dialog, caption, kTextSize);
  char utf8[kTextSize * 3];
  ToUtf8(caption, utf8, sizeof utf8);
  Reply("%s%s", prefix, utf8);
}

class Driver {
 public:
  explicit Driver(const PROCESS_INFORMATION& process) : process_(process) {}

  void Wait(DWORD seconds) {
    DWORD waited = 0;
    for (;;) {
      Search search = {process_.dwProcessId, dialog_, nullptr};
      EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
      if (search.found) {
        dialog_ = search.found;
        Settle();
        RECT rect = {};
        GetWindowRect(dialog_, &rect);
        char prefix[128];
        snprintf(prefix, sizeof prefix, "dialog %p %ld %ld %ld %ld ", static_cast<void*>(dialog_),
                 rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        ReplyCaption(prefix, dialog_);
        return;
      }
      if (WaitForSingleObject(process_.hProcess, kPoll) == WAIT_OBJECT_0) {
        ReplyExit();
        return;
      }
      waited += kPoll;
      if (waited >= seconds * 1000) {
        Reply("timeout");
        return;
      }
    }
  }

  void Click(int id) {
    HWND control = Control(id);
    if (!control) return;
    LONG style = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    if (style == BS_AUTOCHECKBOX || style == BS_AUTORADIOBUTTON) {
      LRESULT state = Send(control, BM_GETCHECK, 0, 0);
      Send(control, BM_SETCHECK,
           style == BS_AUTORADIOBUTTON || state == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // The notification a click sends. Sent, so that the next command reaches a dialog that has
    // handled this one (a dialog ignores clicks while a button's section runs); but a section
    // may run long or open another dialog, so the driver waits only so long.
    DWORD_PTR ignored;
    SendMessageTimeoutA(dialog_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(control), SMTO_NORMAL, kClickWait, &ignored);
    Reply("ok");
  }

  void SetText(int id, const char* utf8) {
    HWND control = Control(id);
    if (!control) return;
    // The text comes from one input line, whose bytes are never fewer than its UTF-16 units.
    wchar_t text[kLineSize];
    if (!MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text, kLineSize)) {
      Reply("error text not converted");
      return;
    }
    Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    Reply("ok");
  }

  void Select(int id, int index) {
    HWND control = Control(id);
    if (!control) return;
    Send(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Reply("ok");
  }

  void Close() {
    if (!Alive()) return;
    PostMessageA(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
    Reply("ok");
  }

  void Caption() {
    if (Alive()) ReplyCaption("caption ", dialog_);
  }

  void Progress() {
    HWND bar = Control(4001);
    if (!bar) return;
    Reply("progress %ld %ld", static_cast<long>(Send(bar, PBM_GETPOS, 0, 0)),
          static_cast<long>(Send(bar, PBM_GETRANGE, FALSE, 0)));
  }

  void Exit(DWORD seconds) {
    if (WaitForSingleObject(process_.hProcess, seconds * 1000) == WAIT_OBJECT_0)
      ReplyExit();
    else
      Reply("timeout");
  }

 private:
  bool Alive() {
    if (dialog_ && IsWindow(dialog_)) return true;
    Reply("error no dialog");
    return false;
  }

  HWND Control(int id) {
    if (!Alive()) return nullptr;
    HWND control = GetDlgItem(dialog_, id);
    if (!control) Reply("error no control %d", id);
    return control;
  }

  static LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeout, &result);
    return static_cast<LRESULT>(result);
  }

  // Waits until the dialog's thread has handled the messages sent so far (its initialisation
  // among them) and has had time to paint.
  void Settle() {
    DWORD_PTR ignored;
    SendMessageTimeoutW(dialog_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeout, &ignored);
    Sleep(kSettle);
    SendMessageTimeoutW(dialog_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeout, &ignored);
  }

  void ReplyExit() {
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    Reply("exit %lu", code);
  }

  PROCESS_INFORMATION process_;
  HWND dialog_ = nullptr;
};

char* Argument(char* rest) {
  while (*rest == ' ') ++rest;
  return rest;
}

}  // namespace

int main(int argc, char** argv) {
  dll::RestrictSearch();
  if (argc < 2) {
    fprintf(stderr, "usage: sample-driver INSTALLER.exe [ARGUMENTS...]\n");
    return 2;
  }
  // The installer is the file named, never one of that name found beside the driver or on PATH,
  // which a command line without the program's name would have Windows search.
  char installer[MAX_PATH];
  DWORD length = GetFullPathNameA(argv[1], MAX_PATH, installer, nullptr);
  if (length == 0 || length >= MAX_PATH) {
    fprintf(stderr, "sample-driver: bad path %s\n", argv[1]);
    return 2;
  }
  std::string command = cmdline::Join(installer, std::vector<std::string>(argv + 2, argv + argc));
  std::vector<char> commandLine(command.begin(), command.end());
  commandLine.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(installer, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    fprintf(stderr, "sample-driver: cannot start %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  Driver driver(process);
  char line[kLineSize];
  while (fgets(line, sizeof line, stdin)) {
    if (!strchr(line, '\n') && !feof(stdin)) {
      // The rest of an overlong line is dropped, never run as a command of its own.
      int c;
      while ((c = getchar()) != EOF && c != '\n') {
      }
      Reply("error line too long");
      continue;
    }
    line[strcspn(line, "\r\n")] = '\0';
    char* rest = line + strcspn(line, " ");
    if (*rest) *rest++ = '\0';
    rest = Argument(rest);
    char* after = nullptr;
    long number = strtol(rest, &after, 10);
    bool timed = !strcmp(line, "wait") || !strcmp(line, "exit");
    if (timed && *rest && (after == rest || number < 0 || number > kMaxWaitSeconds)) {
      Reply("error bad number of seconds %s", rest);
    } else if (!strcmp(line, "wait")) {
      driver.Wait(*rest ? static_cast<DWORD>(number) : 60);
    } else if (!strcmp(line, "click")) {
      driver.Click(static_cast<int>(number));
    } else if (!strcmp(line, "settext")) {
      driver.SetText(static_cast<int>(number), Argument(after));
    } else if (!strcmp(line, "select")) {
      driver.Select(static_cast<int>(number), atoi(Argument(after)));
    } else if (!strcmp(line, "close")) {
      driver.Close();
    } else if (!strcmp(line, "caption")) {
      driver.Caption();
    } else if (!strcmp(line, "progress")) {
      driver.Progress();
    } else if (!strcmp(line, "exit")) {
      driver.Exit(*rest ? static_cast<DWORD>(number) : 60);
    } else if (line[0]) {
      Reply("error unknown command %s", line);
    }
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}
