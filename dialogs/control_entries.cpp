#include "dialogs/control_entries.h"

#include <stdint.h>
#include <string.h>

#include "dialogs/install_dialog_logic.h"
#include "platform/tstring.h"
#include "script/expansion.h"

namespace {

// Removes spaces at both ends.
TString TrimSpaces(const char* begin, const char* end) {
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  return TString(begin, static_cast<size_t>(end - begin));
}

}  // namespace

void (*OnControlAnswer)(const char* control, const char* answer) = nullptr;

int LeadingNumber(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value <= INT32_MAX) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int>(value);
}

ControlKey ReadControlKey(const char* key) {
  struct Word {
    const char* word;
    ControlKind kind;
  };
  static const Word kWords[] = {{"enable", ControlKind::kEnable},
                                {"checkbox", ControlKind::kCheckBox},
                                {"text", ControlKind::kText},
                                {"listbox", ControlKind::kListBox}};
  if (EqualsNoCase(key, "title")) return {ControlKind::kTitle, 0};
  for (const Word& w : kWords) {
    size_t length = strlen(w.word);
    if (StartsWithNoCase(key, w.word, length)) return {w.kind, LeadingNumber(key + length)};
  }
  return {ControlKind::kOther, 0};
}

int ApplyControlEntry(const char* key, const char* value, DialogControls& dialog) {
  ControlKey control = ReadControlKey(key);
  if (control.kind == ControlKind::kOther) return 0;
  TString expanded(value);
  if (ExpandVars(expanded) != 0) expanded.clear();
  switch (control.kind) {
    case ControlKind::kTitle:
      dialog.SetCaption(expanded.c_str());
      return 0;
    case ControlKind::kEnable:
      dialog.EnableControl(control.id, !expanded.empty());
      return 0;
    case ControlKind::kCheckBox:
      // The state comes from the value as written, never from its expansion.
      dialog.SetCheck(control.id, LeadingNumber(value));
      return 0;
    default:
      break;
  }
  size_t comma = expanded.find(',');
  if (comma == TString::npos) return 1;
  int select = 0;
  if (control.kind == ControlKind::kListBox) {
    select = LeadingNumber(value);
    comma = expanded.find(',', comma + 1);
    if (comma == TString::npos) return 1;
  }
  TString text = TrimSpaces(expanded.c_str() + comma + 1, expanded.c_str() + expanded.size());
  if (control.kind == ControlKind::kText) {
    dialog.SetControlText(control.id, text.c_str());
    return 0;
  }
  // An item already there is left alone, so filling again keeps the person's selection.
  if (dialog.FindListItem(control.id, text.c_str()) >= 0) return 0;
  int added = dialog.AddListItem(control.id, text.c_str());
  if (select != 0) dialog.SelectListItem(control.id, added);
  return 0;
}

int CollectControlEntry(const char* key, const char* value, DialogControls& dialog, TVars& vars) {
  ControlKey control = ReadControlKey(key);
  if (control.kind != ControlKind::kCheckBox && control.kind != ControlKind::kText &&
      control.kind != ControlKind::kListBox)
    return 0;
  const char* rest = value;
  int state = 0;
  if (control.kind != ControlKind::kText) {
    const char* comma = strchr(value, ',');
    if (!comma) return 1;
    rest = comma + 1;
    if (control.kind == ControlKind::kCheckBox) state = dialog.GetCheck(control.id);
  }
  TString fields = TrimSpaces(rest, rest + strlen(rest));
  size_t comma = fields.find(',');
  if (comma == TString::npos) return 1;
  TString name = TrimSpaces(fields.c_str(), fields.c_str() + comma);
  TVariable& variable = vars[vars.FindOrAddVariable(name.c_str())];
  if (variable.ReadOnly) return 1;
  char buffer[kControlTextSize];
  switch (control.kind) {
    case ControlKind::kCheckBox:
      // The text after the comma as written: a blank after the comma stays.
      if (state != 0) variable.Value = fields.c_str() + comma + 1;
      FormatInt(buffer, state);
      break;
    case ControlKind::kText:
      dialog.GetControlText(control.id, buffer, sizeof buffer);
      variable.Value = buffer;
      break;
    default:
      if (dialog.GetSelectedListItem(control.id, buffer, sizeof buffer))
        variable.Value = buffer;
      else
        buffer[0] = '\0';
      break;
  }
  if (OnControlAnswer) {
    static const char* const kAnswerWords[] = {"checkbox", "text", "listbox"};
    const char* word =
        kAnswerWords[static_cast<int>(control.kind) - static_cast<int>(ControlKind::kCheckBox)];
    OnControlAnswer(NumberedKey(word, control.id).c_str(), buffer);
  }
  return 0;
}
