#include "actions/fonts.h"

#include "journal/journal.h"
#include "journal/registry_records.h"
#include "platform/fonts.h"
#include "platform/registry.h"
#include "platform/tstring.h"
#include "regpath/reg_path.h"
#include "script/script_state.h"

int CommandAddFont(const char* displayName, const char* file) {
  if (journal::Active()) {
    const char* fields[] = {file};
    if (!journal::Append("font", fields, 1)) return 1;
  }
  if (fonts::Add(file) == 0) return 0;
  TString valuePath("LOCAL_MACHINE\\");
  valuePath.append(FontsKey);
  valuePath.append('\\');
  valuePath.append(displayName);
  // The data is the file exactly as expanded: a leading "#" is doubled, so that the number
  // notation writes it as text instead of turning it into a number.
  TString data(file[0] == '#' ? "#" : "");
  data.append(file);
  // A font that is loaded but not recorded is still announced.
  SetRegValue(valuePath.c_str(), data.c_str(), journal::RecordValueWrite);
  fonts::BroadcastChange();
  return 0;
}

int CommandDeleteFont(const char* displayName) {
  reg::OwnedKey fontList;
  if (reg::OpenKey(reg::kLocalMachine, FontsKey.c_str(), fontList.Out()) != reg::kSuccess) return 1;
  char file[kFontFileSize];
  uint32_t size = sizeof file;
  uint32_t type = 0;
  bool read = reg::QueryValue(fontList.Get(), displayName, &type, file, &size) == reg::kSuccess;
  // Data that leaves no room for a terminator is not cut to fit: the font is left alone.
  if (read && size == sizeof file && file[size - 1] != '\0') read = false;
  if (read) {
    file[size < sizeof file ? size : size - 1] = '\0';
    fonts::Remove(file);
  }
  fontList.Reset();
  if (read) fonts::BroadcastChange();
  return 0;
}
