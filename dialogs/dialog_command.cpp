#include "dialogs/dialog_command.h"

#include "platform/profile.h"
#include "script/script_state.h"
#include "script/vars.h"

namespace {

DialogAnswerSource* answerSource = nullptr;

}  // namespace

void SetDialogAnswerSource(DialogAnswerSource* source) {
  answerSource = source;
}

int CommandDialog(const char* section, const Procedure& procedure) {
  if (!Vars) return kDialogNotShownStatus;
  int result;
  {
    InstallDialogLogic dialog(ScriptPath.c_str(), section, *Vars, procedure.handler);
    DialogAnswerSource& source = answerSource ? *answerSource : InteractiveDialogs();
    result = source.Show(procedure.window, dialog);
  }
  if (result < 0) return kDialogNotShownStatus;
  char followUp[kDialogEntrySize];
  profile::GetString(section, NumberedKey("ok", result).c_str(), followUp, sizeof followUp,
                     ScriptPath.c_str());
  if (followUp[0] == '\0') return 0;
  return RunProcedure(followUp, procedure);
}
