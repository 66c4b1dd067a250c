// The page's progress bar and file-name line during a copy.
#include <windows.h>
// After windows.h, which it needs: the progress class and its messages.
#include <commctrl.h>

#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/tstring.h"
#include "platform/win32/handle_cast.h"

namespace progress {
namespace {

// In the bar's units (kibibytes): `done` never passes the end of the file being copied, whatever
// its size did since it was listed, and never goes back.
struct Shown {
  HWND bar;
  HWND name;
  uint32_t top;
  uint32_t done;
  uint32_t fileEnd;
};

// Reached through one register in every function below, rather than by an address each
// access, which would take more code and a relocation apiece.
__attribute__((noinline)) Shown& State() {
  static Shown shown;
  return shown;
}

void Show(Shown& shown, uint32_t position) {
  SendMessageA(shown.bar, PBM_SETPOS, position, 0);
  // The page repaints, and its close box is heard, during a long file too.
  PumpMessages();
}

}  // namespace

bool BeginCopy(WindowHandle page) {
  Shown& shown = State();
  // No page is running (the application's own window) or it has no bar: nothing is shown. The
  // class is checked: an identifier alone could be a product's own control of another kind,
  // which the bar's messages would mean something else to.
  HWND bar = GetDlgItem(ToHwnd(page), kBarId);
  char found[20];
  if (!bar || !GetClassNameA(bar, found, sizeof found) || !EqualsNoCase(found, PROGRESS_CLASSA))
    bar = nullptr;
  shown = Shown{bar, GetDlgItem(ToHwnd(page), kFileNameId), 0, 0, 0};
  return bar != nullptr;
}

void SetTotal(uint64_t total) {
  Shown& shown = State();
  shown.top = BarUnits(total) + 1;
  SendMessageA(shown.bar, PBM_SETRANGE32, 0, shown.top);
  Show(shown, 0);
}

void NextFile(const char* name, uint64_t size) {
  Shown& shown = State();
  if (!shown.bar) return;
  shown.done = shown.fileEnd;
  shown.fileEnd += BarUnits(size);
  if (shown.name) SetWindowTextA(shown.name, name);
  Show(shown, shown.done);
}

void Advance(uint32_t bytes) {
  Shown& shown = State();
  if (!shown.bar) return;
  shown.done += BarUnits(bytes);
  if (shown.done > shown.fileEnd) shown.done = shown.fileEnd;
  Show(shown, shown.done);
}

void EndCopy(bool completed) {
  Shown& shown = State();
  if (!shown.bar) return;
  if (shown.name) SetWindowTextA(shown.name, "");
  if (completed) Show(shown, shown.top);
  shown.bar = nullptr;
}

void Entry(const char*, const char*) {}

}  // namespace progress
