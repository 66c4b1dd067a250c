// The control entries of a dialog section: filling controls from variables and reading them
// back into variables.
#pragma once

#include "dialogs/dialog_controls.h"
#include "script/vars.h"

// The decimal number at the start of `text`: leading blanks and a sign allowed, ends at the
// first non-digit, 0 without digits, held at the 32-bit limits.
int LeadingNumber(const char* text);

// What a dialog-section key is to the filling and the read-back: "title" (the whole key), or a
// word ("enable", "checkbox", "text", "listbox") and the control identifier after it.
enum class ControlKind { kOther, kTitle, kEnable, kCheckBox, kText, kListBox };
struct ControlKey {
  ControlKind kind;
  int id;
};
ControlKey ReadControlKey(const char* key);

// Fills the control that the entry names. 0 lets the filling go on; 1 stops it (a text or
// list-box value whose expansion lacks the commas its form needs).
int ApplyControlEntry(const char* key, const char* value, DialogControls& dialog);

// Told each answer that a control hands back to the read-back, named as an answers file names it
// ("text12" and its text, "checkbox7" and its state, "listbox20" and its selected item or
// nothing): the answers recorder (dialogs/recorded_dialogs.h). Null: nobody is told.
extern void (*OnControlAnswer)(const char* control, const char* answer);

// Reads the control that the entry names back into its variable in `vars`. 0 goes on; 1 stops
// the read-back (commas missing, or a read-only variable).
int CollectControlEntry(const char* key, const char* value, DialogControls& dialog, TVars& vars);
