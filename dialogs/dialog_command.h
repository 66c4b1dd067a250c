// The "dialog" command: shows the dialog that a dialog section describes and runs the
// follow-up section that its result selects.
#pragma once

#include "dialogs/install_dialog_logic.h"
#include "platform/handles.h"
#include "script/procedure.h"

// What Show returns when the dialog could not be shown (no template of that name or number,
// a template that cannot be loaded, no display).
constexpr int kDialogNotShown = -1;
// What Show returns when an answers file has no answer for the dialog: the run stops there.
constexpr int kDialogUnanswered = -2;
// The command's status for both: it stops the running section like any failed command.
constexpr int kDialogNotShownStatus = 1;

// Where a dialog's result comes from: the person at the screen, or an answers file
// (dialogs/dialog_answers.h).
class DialogAnswerSource {
 public:
  virtual ~DialogAnswerSource() = default;
  // Shows `dialog` modally, owned by `owner`; its result, or a negative kDialogNotShown or
  // kDialogUnanswered.
  virtual int Show(WindowHandle owner, InstallDialogLogic& dialog) = 0;
};

// The platform's interactive source (the modal dialog on Windows; on the host, which has no
// display, one that shows nothing).
DialogAnswerSource& InteractiveDialogs();
// Replaces the source of answers; null brings back the interactive one.
void SetDialogAnswerSource(DialogAnswerSource* source);

// `section` is the dialog section's name as written.
int CommandDialog(const char* section, const Procedure& procedure);
