#include "actions/progman_command.h"

#include <string.h>

#include "journal/journal.h"
#include "platform/file_system.h"
#include "platform/program_manager.h"
#include "platform/special_folders.h"
#include "platform/tstring.h"

namespace {

// The shell's Programs folders, the user's and everyone's: a group is a folder in one of them.
constexpr int kProgramFolders[] = {0x02, 0x17};

// The group that AddItem adds to: the last one created or shown in this run.
char CurrentGroup[sys::kMaxPath];

// Argument `index` of a manager command into `out`, blanks and quotes around it taken off.
void Argument(const char* arguments, int index, char* out) {
  for (; index > 0 && arguments; --index) {
    arguments = strchr(arguments, ',');
    if (arguments) ++arguments;
  }
  out[0] = '\0';
  if (!arguments) return;
  while (*arguments == ' ' || *arguments == '"') ++arguments;
  size_t length = strcspn(arguments, ",");
  while (length && (arguments[length - 1] == ' ' || arguments[length - 1] == '"')) --length;
  if (length >= sys::kMaxPath) length = sys::kMaxPath - 1;
  memcpy(out, arguments, length);
  out[length] = '\0';
}

// Only a group this run made new is ever taken back: one whose folder is in neither Programs
// folder, and only where that can be told.
bool IsNewGroup(const char* group) {
  for (int csidl : kProgramFolders) {
    char path[sys::kMaxPath];
    if (sys::GetSpecialFolder(csidl, path) != 0) return false;
    size_t length = strlen(path);
    if (length + 1 + strlen(group) >= sizeof path) return false;
    path[length] = '\\';
    strcpy(path + length + 1, group);
    if (files::ReadAttributes(path) != files::kNoAttributes) return false;
  }
  return group[0] != '\0';
}

bool RecordForUndo(const char* command, const char* arguments) {
  bool create = EqualsNoCase(command, "CreateGroup");
  if (create || EqualsNoCase(command, "ShowGroup")) Argument(arguments, 0, CurrentGroup);
  const char* fields[] = {CurrentGroup, nullptr};
  if (create) return !IsNewGroup(CurrentGroup) || journal::Append("group", fields, 1);
  if (!EqualsNoCase(command, "AddItem") || !CurrentGroup[0]) return true;
  // An item without a name is named by the manager, not by the script: it goes with its group.
  char name[sys::kMaxPath];
  Argument(arguments, 1, name);
  fields[1] = name;
  return !name[0] || journal::Append("item", fields, 2);
}

}  // namespace

int CommandProgman(const char* operand, const char* arguments) {
  size_t length = 0;
  while (operand[length] && !(operand[length] >= '0' && operand[length] <= '9')) ++length;
  TString command(operand, length);
  if (journal::Active() && !RecordForUndo(command.c_str(), arguments)) return 1;
  // A missing manager, a refused command or a lost conversation are all silent.
  progman::Execute(command.c_str(), arguments);
  return 0;
}
