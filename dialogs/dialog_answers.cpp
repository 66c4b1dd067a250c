#include "dialogs/dialog_answers.h"

#include <string.h>

#include "dialogs/control_entries.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "platform/random.h"
#include "script/vars.h"

namespace {

// The random bytes in the name of the file that the answers go into until the run ends, and the
// names tried before the answers are given up: another program can neither foresee the name nor
// have its own file taken for ours.
constexpr size_t kRandomNameBytes = 4;
constexpr int kRandomNameTries = 4;

// The record being written (null: none, or given up), the file its answers go into (empty: none
// made yet), and the dialog section whose controls are read back now: the innermost dialog shown.
const TString* RecordPath = nullptr;
TString RecordTemp;
const char* RecordSection = nullptr;

// A new file beside the record, "<record>.1f2e3d4c.tmp"; false when none could be made.
bool MakeRecordTemp() {
  for (int tries = 0; tries < kRandomNameTries; ++tries) {
    char digits[2 * kRandomNameBytes + 1];
    sys::RandomHexName(digits, kRandomNameBytes);
    RecordTemp = *RecordPath;
    RecordTemp.append('.');
    RecordTemp.append(digits);
    RecordTemp.append(".tmp");
    if (files::CreateNewFile(RecordTemp.c_str())) return true;
  }
  RecordTemp.clear();
  return false;
}

// Our own file only, which holds answers that were not put in place.
void DropRecordTemp() {
  if (!RecordTemp.empty()) files::RemoveFile(RecordTemp.c_str());
  RecordTemp.clear();
}

// Every value in quotes: the profile service takes one enclosing pair off, so blanks at the
// value's ends stay.
void Record(const char* key, const char* value) {
  if (!RecordPath) return;
  // Without a file of our own nothing of this run is recorded, not even later answers.
  if (RecordTemp.empty() && !MakeRecordTemp()) {
    RecordPath = nullptr;
    return;
  }
  TString quoted("\"");
  quoted.append(value);
  quoted.append('"');
  profile::WriteString(RecordSection, key, quoted.c_str(), RecordTemp.c_str());
}

// The controls of a dialog that is never shown, kept as named texts: "text12" its text,
// "checkbox7" its state, "listbox20" its selected item.
class AnswerWindow final : public DialogWindow {
 public:
  AnswerWindow(WindowHandle owner, InstallDialogLogic& dialog) : owner_(owner), dialog_(dialog) {}

  TString& Control(const char* name) { return controls_[controls_.FindOrAddVariable(name)].Value; }
  TString& Control(const char* word, int id) { return Control(NumberedKey(word, id).c_str()); }

  void SetCaption(const char*) override {}
  void EnableControl(int, bool) override {}
  void SetCheck(int id, int state) override {
    char digits[12];
    FormatInt(digits, state);
    Control("checkbox", id) = digits;
  }
  int GetCheck(int id) override { return LeadingNumber(Control("checkbox", id).c_str()); }
  void SetControlText(int id, const char* text) override { Control("text", id) = text; }
  void GetControlText(int id, char* buffer, size_t size) override {
    CopyTruncated(buffer, size, Control("text", id).c_str());
  }
  // Only the first filling selects: a shown list keeps the person's choice when it is filled
  // again, since the items it holds are not added or selected again.
  int FindListItem(int, const char*) override { return -1; }
  int AddListItem(int, const char* text) override {
    added_ = text;
    return 0;
  }
  void SelectListItem(int id, int) override {
    if (!filled) Control("listbox", id) = added_;
  }
  bool GetSelectedListItem(int id, char* buffer, size_t size) override {
    const TString& selected = Control("listbox", id);
    CopyTruncated(buffer, size, selected.c_str());
    return !selected.empty();
  }
  WindowHandle Window() override { return owner_; }
  void CloseWithResult(int result) override {
    dialog_.CloseCheck(*this);
    closed = true;
    this->result = result;
  }
  void PostSelfCommand(int) override {}

  bool filled = false;
  bool closed = false;
  int result = 0;

 private:
  WindowHandle owner_;
  InstallDialogLogic& dialog_;
  TVars controls_;
  TString added_;
};

}  // namespace

DialogAnswers::DialogAnswers(const char* answersPath, const char* recordPath,
                             DialogAnswerSource& person)
    : answers_(answersPath), person_(person) {
  if (!recordPath[0]) return;
  // The profile service would put a bare name in the Windows directory.
  if (!strpbrk(recordPath, "\\/:")) record_ = ".\\";
  record_.append(recordPath);
  RecordPath = &record_;
  OnControlAnswer = Record;
}

DialogAnswers::~DialogAnswers() {
  OnControlAnswer = nullptr;
  DropRecordTemp();
  RecordPath = nullptr;
}

bool DialogAnswers::FinishRecord() {
  if (RecordTemp.empty()) return false;
  bool placed = files::MoveReplacing(RecordTemp.c_str(), record_.c_str());
  if (placed) RecordTemp.clear();
  DropRecordTemp();
  return placed;
}

int DialogAnswers::Show(WindowHandle owner, InstallDialogLogic& dialog) {
  const char* outer = RecordSection;
  RecordSection = dialog.SectionName();
  int result = answers_.empty() ? person_.Show(owner, dialog) : Answer(owner, dialog);
  if (result >= 0 && OnControlAnswer) {
    char digits[12];
    FormatInt(digits, result);
    Record("result", digits);
  }
  RecordSection = outer;
  return result;
}

int DialogAnswers::Answer(WindowHandle owner, InstallDialogLogic& dialog) {
  // No template named: the person would see no dialog either.
  const DialogTemplate& source = dialog.Template();
  if (source.numeric ? source.number <= 0 : source.name.empty()) return kDialogNotShown;
  AnswerWindow window(owner, dialog);
  dialog.Open(window);
  window.filled = true;
  // The command the shown dialog would get: a "run" section runs and closes the dialog.
  dialog.Command(window, kRunCommandId, nullptr);
  if (window.closed) return window.result;

  const char* section = dialog.SectionName();
  char keys[kAnswerKeyListSize];
  char answer[kAnswerSize];
  profile::GetString(section, nullptr, keys, sizeof keys, answers_.c_str());
  for (char* key = keys; *key; key += strlen(key) + 1) {
    profile::GetString(section, key, answer, sizeof answer, answers_.c_str());
    AsciiLowerInPlace(key);
    window.Control(key) = answer;
  }
  const TString& result = window.Control("result");
  if (result.empty()) {
    // The transcript shows the dialog entry that stopped.
    unanswered_ = true;
    return kDialogUnanswered;
  }
  // The person's click: the button's section, then the close.
  int id = LeadingNumber(result.c_str());
  dialog.Command(window, id, "button");
  if (!window.closed) window.CloseWithResult(id);
  return window.result;
}
