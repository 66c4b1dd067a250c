#include "registry/reg_commands.h"

#include "journal/registry_records.h"
#include "platform/tstring.h"
#include "regpath/reg_path.h"

int CommandSetRegValue(const char* valuePath, const char* value) {
  return SetRegValue(valuePath, value, journal::RecordValueWrite);
}

int CommandRegAddKey(const char* path) {
  if (!journal::RecordKeyCreation(path)) return 1;
  reg::OwnedKey key;
  return CreateRegKey(path, key.Out()) != 0 ? 1 : 0;
}

int CommandRegDelKey(const char* path) {
  // Whether anything was deleted is not the script's concern.
  DeleteRegKey(path);
  return 0;
}
