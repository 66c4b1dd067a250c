// TInstallDialog: the window of a script-driven dialog. What it does is the dialog logic's
// (dialogs/install_dialog_logic.h); this class hands it the window's events and answers its
// questions about the controls with the standard control messages.
#pragma once

#include "dialogs/dialog_controls.h"
#include "dialogs/install_dialog_logic.h"
#include "dialogs/win32/centered_dialog.h"

// GetClassNameA's buffer for the class of a control that sent a command: six characters.
constexpr int kControlClassSize = 7;

class TInstallDialog : public TCenteredDialog {
 public:
  TInstallDialog(HWND owner, InstallDialogLogic& logic, TModule* module);

  // The template named by the logic, or null when it names none (no "resid", or a number
  // that is not a resource number).
  static const char* TemplateOf(const InstallDialogLogic& logic);

 protected:
  bool SetupDialog() override;
  bool CanClose() override;
  void EvCommand(UINT id, HWND control, UINT notifyCode) override;
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The controls as the logic sees them. A member rather than a second base: multiple
  // inheritance would pull the run-time type machinery for it into the installer.
  class Controls : public DialogWindow {
   public:
    explicit Controls(TInstallDialog& dialog) : dialog_(dialog) {}
    void SetCaption(const char* text) override;
    void EnableControl(int id, bool enable) override;
    void SetCheck(int id, int state) override;
    int GetCheck(int id) override;
    void SetControlText(int id, const char* text) override;
    void GetControlText(int id, char* buffer, size_t size) override;
    int FindListItem(int id, const char* prefix) override;
    int AddListItem(int id, const char* text) override;
    void SelectListItem(int id, int index) override;
    bool GetSelectedListItem(int id, char* buffer, size_t size) override;
    WindowHandle Window() override;
    void CloseWithResult(int result) override;
    void PostSelfCommand(int id) override;

   private:
    HWND Handle() const { return dialog_.GetHandle(); }
    LRESULT SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam);

    TInstallDialog& dialog_;
  };

  InstallDialogLogic& logic_;
  Controls controls_{*this};
};
