// TDialog: a modal dialog built from a dialog template of a module's resources.
//
// Closing goes through CloseWindow, which asks CanClose first; IDOK and IDCANCEL commands (the
// Enter and Escape keys, and the system menu's close, which the system turns into IDCANCEL)
// close the dialog with their identifier as its result.
#pragma once

#include "platform/tstring.h"
#include "platform/win32/window.h"

class TDialog : public TWindow {
 public:
  // `templateName`: a template name, "#" followed by a number, or MAKEINTRESOURCE(number).
  TDialog(HWND owner, const char* templateName, TModule* module);

  // Shows the dialog modally; its result, or -1 when it could not be created.
  int Execute();

  // Ends the dialog with `result` when CanClose allows it.
  void CloseWindow(int result);
  // Ends the dialog with `result` without asking.
  void EndModal(int result) { EndDialog(handle_, result); }

  // The template: numeric identifiers are kept as such, names are copied.
  void SetTemplate(const char* templateName);
  const char* GetTemplate() const;

 protected:
  // WM_INITDIALOG: the base records the dialog's position and size in Attr. The result tells
  // the system whether to give the focus to the first control that takes it.
  virtual bool SetupDialog();
  // Asked before every close; false keeps the dialog open.
  virtual bool CanClose() { return true; }
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;
  // Every message after WM_INITDIALOG, with a dialog procedure's result: TRUE when handled,
  // FALSE for the system's dialog handling. The default handles WM_COMMAND through EvCommand.
  virtual INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static INT_PTR CALLBACK StandardDialogProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);

  TString templateName_;
  const char* templateId_ = nullptr;
};
