#include "dialogs/install_dialog_logic.h"

#include "dialogs/control_entries.h"
#include "platform/profile.h"
#include "script/cancel.h"
#include "script/expansion.h"
#include "script/section_runner.h"

namespace {

struct CollectContext {
  DialogControls* dialog;
  TVars* vars;
};

int ApplyEntry(const char* key, const char* value, DialogControls& dialog) {
  return ApplyControlEntry(key, value, dialog);
}

int CollectEntry(const char* key, const char* value, CollectContext& context) {
  return CollectControlEntry(key, value, *context.dialog, *context.vars);
}

bool IsButtonClass(const char* controlClass) {
  if (!controlClass) return false;
  // Window classes are compared on the six characters a 7-byte class buffer holds.
  char cut[7];
  CopyTruncated(cut, sizeof cut, controlClass);
  return EqualsNoCase(cut, "button") || EqualsNoCase(cut, "borbtn");
}

}  // namespace

TString NumberedKey(const char* word, int number) {
  char digits[12];
  FormatInt(digits, number);
  TString key(word);
  key.append(digits);
  return key;
}

namespace {}  // namespace

InstallDialogLogic::InstallDialogLogic(const char* scriptPath, const char* sectionName, TVars& vars,
                                       ProcedureHandler handler)
    : scriptPath_(scriptPath), sectionName_(sectionName), vars_(vars), handler_(handler) {
  char resid[kDialogEntrySize];
  ReadEntry("resid", resid);
  TString name(resid);
  // The dialog section's entries are expanded here (the table covers only the section's name).
  // A failed expansion leaves the text as it then is.
  ExpandVars(name);
  template_.numeric = name.c_str()[0] == '#';
  template_.number = template_.numeric ? LeadingNumber(name.c_str() + 1) : 0;
  if (!template_.numeric) template_.name = name;
}

void InstallDialogLogic::ReadEntry(const char* key, char* buffer) {
  profile::GetString(sectionName_.c_str(), key, buffer, kDialogEntrySize, scriptPath_.c_str());
}

void InstallDialogLogic::ApplyControls(DialogWindow& dialog) {
  DialogControls& controls = dialog;
  ForEachEntry(scriptPath_.c_str(), sectionName_.c_str(), controls, ApplyEntry);
}

void InstallDialogLogic::CollectControls(DialogWindow& dialog) {
  CollectContext context{&dialog, &vars_};
  ForEachEntry(scriptPath_.c_str(), sectionName_.c_str(), context, CollectEntry);
}

void InstallDialogLogic::Open(DialogWindow& dialog) {
  ApplyControls(dialog);
  dialog.PostSelfCommand(kRunCommandId);
}

int InstallDialogLogic::RunSection(DialogWindow& dialog, const char* section, int onFailure) {
  CollectControls(dialog);
  running_ = true;
  int status = RunProcedure(section, Procedure{dialog.Window(), handler_});
  if (status != 0 && onFailure > 0) dialog.CloseWithResult(onFailure);
  running_ = false;
  ApplyControls(dialog);
  return status;
}

bool InstallDialogLogic::Command(DialogWindow& dialog, int id, const char* controlClass) {
  // Sections that run from here drain the message queue; their clicks must not start more.
  if (running_) return true;
  char section[kDialogEntrySize];
  if (id == kRunCommandId) {
    ReadEntry("run", section);
    if (section[0] == '\0') return true;
    int status = RunSection(dialog, section, 0);
    dialog.CloseWithResult(status == 0 ? kResultSucceeded : kResultFailed);
    return true;
  }
  if (!IsButtonClass(controlClass)) return false;
  ReadEntry(NumberedKey("button", id).c_str(), section);
  if (section[0] != '\0') RunSection(dialog, section, kResultFailed);
  if (id <= kLastClosingButtonId) dialog.CloseWithResult(id);
  return true;
}

void InstallDialogLogic::CloseCheck(DialogWindow& dialog) {
  CollectControls(dialog);
}

void InstallDialogLogic::SystemClose() {
  GiveCancelRequest();
}
