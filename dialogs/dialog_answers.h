// Dialogs answered from an answers file instead of a person (TALLOW_ANSWERS, tallow-run), and
// the answers of a run's dialogs recorded into such a file, ready to replay (TALLOW_RECORD).
// One source does both, so that an unattended run can record what it answered.
//
// The answers file is a profile file with one section per dialog section, named as it is:
//
//   [Target]
//   result=4                  the dialog's result: the button the person clicks
//   text12=C:\Program Files   what edit control 12 hands back
//   checkbox7=1               the state of check box 7 (0 cleared, 1 checked, 2 indeterminate)
//   listbox20=D:              the selected item of list box 20 (empty: nothing selected)
//
// Answering shows no dialog. A control that the section does not name hands back what the
// dialog section filled into it; the variables are then set by the dialog section's own
// read-back, exactly as from a shown dialog (a read-only variable stops it there). The result
// replays a click on that button: its "button" section runs, then the dialog closes with the
// result. A dialog section with a "run" entry needs no answer: its section runs and decides the
// result, 1 or 2. A dialog without a "result" answer is not answered: Show gives
// kDialogUnanswered.
//
// Recording writes, for each dialog shown, its result and what its controls handed back when
// they were last read back (at the close), with quotes around each value so that blanks at its
// ends stay; a dialog shown twice keeps its last answers. The answers go into a new file beside
// the record, made at the first answer under a name of random digits ("answers.ini.1f2e3d4c.tmp")
// and only where no file is, so that no other program can put its own file there first or have
// it written over; a file already there is left as it is and another name tried, a few times,
// before the run's answers are given up.
// Finish puts it in place of the record in one rename, so a record is never half written, and
// removes it when it cannot. A run that shows no dialog leaves the record as it was. One
// recording source at a time.
#pragma once

#include "dialogs/dialog_command.h"
#include "platform/tstring.h"

// An answer is read into this many bytes, as much as a control hands back.
constexpr size_t kAnswerSize = kControlTextSize;
// The key list of an answers section.
constexpr size_t kAnswerKeyListSize = 2048;

class DialogAnswers : public DialogAnswerSource {
 public:
  // `answersPath`: the answers file (full path, as the profile service names files), or empty to
  // show the dialogs to `person`. `recordPath`: where to record the answers, or empty.
  DialogAnswers(const char* answersPath, const char* recordPath,
                DialogAnswerSource& person = InteractiveDialogs());
  ~DialogAnswers() override;

  int Show(WindowHandle owner, InstallDialogLogic& dialog) override;
  // A dialog was met that the answers file does not answer.
  bool Unanswered() const { return unanswered_; }
  // Puts the record in place; false when there is none, nothing was recorded, or it could not be
  // put there.
  bool FinishRecord();

 private:
  int Answer(WindowHandle owner, InstallDialogLogic& dialog);

  TString answers_;
  TString record_;
  DialogAnswerSource& person_;
  bool unanswered_ = false;
};
