#include "registry/reg_commands.h"

#include "journal/registry_records.h"
#include "notation/reg_path.h"
#include "platform/tstring.h"
#include "script/expansion.h"

int CommandSetRegValue(const char* valuePath, const char* value) {
  TString path(valuePath);
  if (ExpandRefs(path) != 0) return 1;
  TString text(value);
  if (ExpandRefs(text) != 0) return 1;
  return SetRegValue(path.c_str(), text.c_str(), journal::RecordValueWrite);
}

int CommandRegAddKey(const char* value) {
  TString path(value);
  if (ExpandRefs(path) != 0) return 1;
  if (!journal::RecordKeyCreation(path.c_str())) return 1;
  reg::OwnedKey key;
  return CreateRegKey(path.c_str(), key.Out()) != 0 ? 1 : 0;
}

int CommandRegDelKey(const char* value) {
  TString path(value);
  if (ExpandRefs(path) != 0) return 1;
  // Whether anything was deleted is not the script's concern.
  DeleteRegKey(path.c_str());
  return 0;
}
