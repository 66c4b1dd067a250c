/*
 * Brackets a script run: the start reads the environment and installs the answer source, the end
 * removes it and turns the run's status into an exit code. The end must follow a failed start too,
 * since restarts and error boxes may already be switched off.
 */
#include "app/unattended.h"

#include "actions/system_commands.h"
#include "dialogs/dialog_answers.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/launch.h"

namespace {

// The variables' values are read into this many bytes; a longer one counts as unset.
constexpr size_t kSettingSize = 1024;

// Owned here from BeginUnattended to EndUnattended; null when neither variable is set.
DialogAnswers* Answers = nullptr;

bool Setting(const char* name, char* value) {
  return sys::GetEnvironment(name, value, kSettingSize) && value[0];
}

}  // namespace

bool BeginUnattended() {
  char answers[sys::kOpenFilePath] = "";
  char path[kSettingSize];
  RestartNeeded = false;
  if (Setting(kAnswersVariable, path)) {
    DeferRestarts = true;
    shell::AllowErrorUi(false);
    if (!files::OpenFileExist(path, answers, sizeof answers)) return false;
  }
  bool record = Setting(kRecordVariable, path);
  // The buffer may still hold the answers file's name, which would otherwise be passed on as the
  // record's.
  if (!record) path[0] = '\0';
  if (DeferRestarts || record) {
    Answers = new DialogAnswers(answers, path);
    SetDialogAnswerSource(Answers);
  }
  return true;
}

int NothingRanExitCode() {
  char value[kSettingSize];
  return Setting(kAnswersVariable, value) ? kExitFailed : kExitSucceeded;
}

int EndUnattended(int status) {
  SetDialogAnswerSource(nullptr);
  int code = kExitSucceeded;
  if (Answers) {
    Answers->FinishRecord();
    if (Answers->Unanswered()) code = kExitCancelled;
  }
  // An unanswered dialog outranks a failed section: with both, the code is 1602, not 1603.
  if (code == kExitSucceeded && DeferRestarts) {
    if (status != 0)
      code = kExitFailed;
    else if (RestartNeeded)
      code = kExitRestartNeeded;
  }
  delete Answers;
  Answers = nullptr;
  DeferRestarts = false;
  shell::AllowErrorUi(true);
  return code;
}
