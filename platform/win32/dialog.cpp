#include "platform/win32/dialog.h"

TDialog::TDialog(HWND owner, const char* templateName, TModule* module)
    : TWindow(owner, nullptr, module) {
  SetTemplate(templateName);
}

void TDialog::SetTemplate(const char* templateName) {
  if (IS_INTRESOURCE(templateName)) {
    templateId_ = templateName;
    templateName_.clear();
  } else {
    templateId_ = nullptr;
    templateName_ = templateName;
  }
}

const char* TDialog::GetTemplate() const {
  return templateId_ ? templateId_ : templateName_.c_str();
}

int TDialog::Execute() {
  return static_cast<int>(DialogBoxParamA(GetModule()->GetInstance(), GetTemplate(),
                                          GetParentHandle(), StandardDialogProc,
                                          reinterpret_cast<LPARAM>(this)));
}

void TDialog::CloseWindow(int result) {
  if (CanClose()) EndModal(result);
}

bool TDialog::SetupDialog() {
  RECT rect;
  if (GetWindowRect(handle_, &rect)) {
    Attr.X = rect.left;
    Attr.Y = rect.top;
    Attr.W = rect.right - rect.left;
    Attr.H = rect.bottom - rect.top;
  }
  return true;
}

void TDialog::EvCommand(UINT id, HWND, UINT) {
  if (id == IDOK || id == IDCANCEL) CloseWindow(static_cast<int>(id));
}

INT_PTR TDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return FALSE;
  EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
  return TRUE;
}

INT_PTR CALLBACK TDialog::StandardDialogProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    TDialog* self = reinterpret_cast<TDialog*>(lParam);
    self->handle_ = window;
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    return self->SetupDialog();
  }
  TDialog* self = reinterpret_cast<TDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  // Messages before WM_INITDIALOG (such as WM_SETFONT) belong to no object yet.
  if (!self) return FALSE;
  INT_PTR result = self->DialogProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) self->handle_ = nullptr;
  return result;
}
