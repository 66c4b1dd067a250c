#include "dialogs/win32/install_dialog.h"

#include <stdlib.h>

#include "dialogs/dialog_command.h"
#include "platform/win32/application_module.h"
#include "platform/win32/handle_cast.h"

TInstallDialog::TInstallDialog(HWND owner, InstallDialogLogic& logic, TModule* module)
    : TCenteredDialog(owner, TemplateOf(logic), module), logic_(logic) {}

const char* TInstallDialog::TemplateOf(const InstallDialogLogic& logic) {
  const DialogTemplate& source = logic.Template();
  if (source.numeric) {
    // Resource numbers are 16 bits; anything else would be taken for a pointer.
    if (source.number <= 0 || source.number > 0xFFFF) return nullptr;
    return MAKEINTRESOURCEA(source.number);
  }
  return source.name.empty() ? nullptr : source.name.c_str();
}

bool TInstallDialog::SetupDialog() {
  TCenteredDialog::SetupDialog();
  logic_.Open(controls_);
  return true;
}

bool TInstallDialog::CanClose() {
  logic_.CloseCheck(controls_);
  return true;
}

void TInstallDialog::EvCommand(UINT id, HWND control, UINT notifyCode) {
  char className[kControlClassSize] = "";
  if (control) GetClassNameA(control, className, sizeof className);
  if (!logic_.Command(controls_, static_cast<int>(id), control ? className : nullptr))
    TCenteredDialog::EvCommand(id, control, notifyCode);
}

INT_PTR TInstallDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND) {
    if ((wParam & 0xFFF0) == SC_CLOSE) logic_.SystemClose();
    return FALSE;  // the system's handling: SC_CLOSE becomes WM_CLOSE
  }
  if (message == WM_CLOSE) {
    // Closed with 2 directly, not through an IDCANCEL command, so a running section cannot
    // hold the system menu's close back.
    CloseWindow(IDCANCEL);
    return TRUE;
  }
  return TCenteredDialog::DialogProc(message, wParam, lParam);
}

LRESULT TInstallDialog::Controls::SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageA(Handle(), id, message, wParam, lParam);
}

void TInstallDialog::Controls::SetCaption(const char* text) {
  SetWindowTextA(Handle(), text);
}

void TInstallDialog::Controls::EnableControl(int id, bool enable) {
  EnableWindow(GetDlgItem(Handle(), id), enable);
}

void TInstallDialog::Controls::SetCheck(int id, int state) {
  SendItem(id, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

int TInstallDialog::Controls::GetCheck(int id) {
  return static_cast<int>(SendItem(id, BM_GETCHECK, 0, 0));
}

void TInstallDialog::Controls::SetControlText(int id, const char* text) {
  SendItem(id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void TInstallDialog::Controls::GetControlText(int id, char* buffer, size_t size) {
  buffer[0] = '\0';
  SendItem(id, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer));
  buffer[size - 1] = '\0';
}

int TInstallDialog::Controls::FindListItem(int id, const char* prefix) {
  // -1: the whole list, from its first item.
  LRESULT index =
      SendItem(id, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix));
  return index == LB_ERR ? -1 : static_cast<int>(index);
}

int TInstallDialog::Controls::AddListItem(int id, const char* text) {
  return static_cast<int>(SendItem(id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

void TInstallDialog::Controls::SelectListItem(int id, int index) {
  // One of the two fails, depending on the list's selection style.
  SendItem(id, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendItem(id, LB_SETSEL, TRUE, index);
}

bool TInstallDialog::Controls::GetSelectedListItem(int id, char* buffer, size_t size) {
  LRESULT index = SendItem(id, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return false;
  LRESULT length = SendItem(id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return false;
  if (static_cast<size_t>(length) < size)
    return SendItem(id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)) !=
           LB_ERR;
  // LB_GETTEXT has no size: a longer item is read whole and cut to the buffer.
  char* whole = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
  if (!whole) return false;
  bool read = SendItem(id, LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(whole)) != LB_ERR;
  if (read) CopyTruncated(buffer, size, whole);
  free(whole);
  return read;
}

WindowHandle TInstallDialog::Controls::Window() {
  return FromHwnd(Handle());
}

void TInstallDialog::Controls::CloseWithResult(int result) {
  dialog_.CloseWindow(result);
}

void TInstallDialog::Controls::PostSelfCommand(int id) {
  dialog_.Post(WM_COMMAND, static_cast<WPARAM>(id), 0);
}

namespace {

class Person : public DialogAnswerSource {
 public:
  int Show(WindowHandle owner, InstallDialogLogic& logic) override {
    if (!TInstallDialog::TemplateOf(logic)) return kDialogNotShown;
    TModule* module = ApplicationModule();
    // Outside the application (the platform tests) the templates are the program's own.
    static TModule programModule("tallow", GetModuleHandleA(nullptr));
    TInstallDialog dialog(ToHwnd(owner), logic, module ? module : &programModule);
    int result = dialog.Execute();
    return result < 0 ? kDialogNotShown : result;
  }
};

}  // namespace

DialogAnswerSource& InteractiveDialogs() {
  // Made at first use: laid out by the linker, its table pointer would be the installer's only
  // initialised data, a file section of its own. It lives as long as the process.
  static Person* person = new Person;
  return *person;
}
