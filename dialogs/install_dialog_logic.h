// What a script-driven dialog does: its template, its opening, its commands and its close
// check, all read from its dialog section. The window that shows it (platform/win32's
// TInstallDialog, or a test's stand-in) hands its events here.
#pragma once

#include "dialogs/dialog_controls.h"
#include "platform/tstring.h"
#include "script/procedure.h"
#include "script/vars.h"

// Entries of a dialog section ("resid", "run", "button%i", "ok%i") are read into this.
constexpr size_t kDialogEntrySize = 128;
// Queued to the dialog when it opens; it starts the "run" section once the dialog shows.
constexpr int kRunCommandId = 3333;
// Buttons up to this identifier end the dialog with their identifier.
constexpr int kLastClosingButtonId = 100;
constexpr int kResultSucceeded = 1;
constexpr int kResultFailed = 2;

// `word` followed by `number` in decimal, as "%i" writes it ("button4", "ok2").
TString NumberedKey(const char* word, int number);

// A template by number ("#" and digits) or by name.
struct DialogTemplate {
  bool numeric;
  int number;
  TString name;
};

class InstallDialogLogic {
 public:
  // `handler` carries out the entries of the sections that the dialog runs.
  InstallDialogLogic(const char* scriptPath, const char* sectionName, TVars& vars,
                     ProcedureHandler handler);

  // From "resid", expanded when the dialog was made.
  const DialogTemplate& Template() const { return template_; }
  const char* SectionName() const { return sectionName_.c_str(); }
  bool Running() const { return running_; }

  // After the window has been centred: fills the controls and queues kRunCommandId.
  void Open(DialogWindow& dialog);
  // WM_COMMAND `id`; `controlClass` is the sending control's class cut to six characters, or
  // null without a control. False: the command goes to the base dialog's handling.
  bool Command(DialogWindow& dialog, int id, const char* controlClass);
  // Asked before every close: reads the controls back. The close is always allowed.
  void CloseCheck(DialogWindow& dialog);
  // The system menu's close: gives a cancel request (the close itself follows).
  void SystemClose();

  void ApplyControls(DialogWindow& dialog);
  void CollectControls(DialogWindow& dialog);

 private:
  void ReadEntry(const char* key, char* buffer);
  // Reads back, runs `section` with Running set and the dialog as context window, fills
  // again; the section's status. `onFailure` > 0 closes with it while still running.
  int RunSection(DialogWindow& dialog, const char* section, int onFailure);

  TString scriptPath_;
  TString sectionName_;
  TVars& vars_;
  ProcedureHandler handler_;
  bool running_ = false;
  DialogTemplate template_;
};
