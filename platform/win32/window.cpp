#include "platform/win32/window.h"

TWindow::TWindow(HWND parent, const char* title, TModule* module)
    : parent_(parent), title_(title), module_(module) {}

TWindow::~TWindow() {
  Destroy();
}

void TWindow::Destroy() {
  if (handle_) DestroyWindow(handle_);
}

void TWindow::GetWindowClass(WNDCLASSA& windowClass) const {
  windowClass.hInstance = module_->GetInstance();
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = ClassName();
}

bool TWindow::Create() {
  HINSTANCE instance = module_->GetInstance();
  WNDCLASSA windowClass;
  if (!GetClassInfoA(instance, ClassName(), &windowClass)) {
    ZeroMemory(&windowClass, sizeof(windowClass));
    GetWindowClass(windowClass);
    windowClass.lpfnWndProc = StandardWindowProc;
    if (!RegisterClassA(&windowClass)) return false;
  }
  // The handle is bound to this object in WM_NCCREATE, so SetupWindow sees it.
  CreateWindowExA(0, ClassName(), title_.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W, Attr.H,
                  parent_, nullptr, instance, this);
  if (!handle_) return false;
  SetupWindow();
  return true;
}

LRESULT TWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    return 0;
  }
  return DefaultProcessing(message, wParam, lParam);
}

void TWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
  DefaultProcessing(WM_COMMAND, MAKEWPARAM(id, notifyCode), reinterpret_cast<LPARAM>(control));
}

LRESULT TWindow::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TWindow::StandardWindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  TWindow* self;
  if (message == WM_NCCREATE) {
    self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<TWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  }
  // Messages before WM_NCCREATE belong to no object yet.
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT result = self->WindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
  }
  return result;
}
