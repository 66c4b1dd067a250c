#include "actions/progman_command.h"

#include <string.h>

#include "journal/journal.h"
#include "platform/file_system.h"
#include "platform/program_manager.h"
#include "platform/special_folders.h"
#include "platform/tstring.h"
#include "script/expansion.h"

namespace {

// The shell's Programs folders, the user's and everyone's: a group is a folder in one of them.
constexpr int kProgramsFolder = 0x02;
constexpr int kCommonProgramsFolder = 0x17;

// The group that AddItem adds to: the last one created or shown in this run.
TString CurrentGroup;

// Argument `index` of a manager command, blanks and one pair of quotes around it taken off.
TString Argument(const char* arguments, int index) {
  const char* start = arguments;
  for (int i = 0; i < index; ++i) {
    start = strchr(start, ',');
    if (!start) return TString();
    ++start;
  }
  const char* end = strchr(start, ',');
  if (!end) end = start + strlen(start);
  while (start < end && *start == ' ') ++start;
  while (end > start && end[-1] == ' ') --end;
  if (end - start >= 2 && *start == '"' && end[-1] == '"') {
    ++start;
    --end;
  }
  return TString(start, static_cast<size_t>(end - start));
}

bool GroupFolderExists(int csidl, const TString& group) {
  char folder[sys::kMaxPath];
  if (sys::GetSpecialFolder(csidl, folder) != 0) return false;
  TString path(folder);
  path.append('\\');
  path.append(group);
  uint32_t attributes = files::ReadAttributes(path.c_str());
  return attributes != files::kNoAttributes && (attributes & files::kDirectory);
}

// Only a group this run made new is ever taken back: where that cannot be told (no Programs
// folder to look in), it is not recorded.
bool RecordGroup(const TString& group) {
  char folder[sys::kMaxPath];
  if (group.empty() || sys::GetSpecialFolder(kProgramsFolder, folder) != 0) return true;
  if (GroupFolderExists(kProgramsFolder, group) || GroupFolderExists(kCommonProgramsFolder, group))
    return true;
  const char* fields[] = {group.c_str()};
  return journal::Append("group", fields, 1);
}

// An item's name, given or, as the manager makes it, the program's file name without extension.
TString ItemName(const char* arguments) {
  TString name = Argument(arguments, 1);
  if (!name.empty()) return name;
  TString program = Argument(arguments, 0);
  size_t slash = program.rfind('\\');
  TString file = slash == TString::npos ? program : program.substr(slash + 1);
  size_t dot = file.rfind('.');
  return dot == TString::npos ? file : file.substr(0, dot);
}

bool Record(const TString& command, const char* arguments) {
  bool create = StartsWithNoCase(command.c_str(), "CreateGroup", 12);
  bool show = StartsWithNoCase(command.c_str(), "ShowGroup", 10);
  if (create || show) CurrentGroup = Argument(arguments, 0);
  if (create) return RecordGroup(CurrentGroup);
  if (StartsWithNoCase(command.c_str(), "AddItem", 8) && !CurrentGroup.empty()) {
    TString name = ItemName(arguments);
    const char* fields[] = {CurrentGroup.c_str(), name.c_str()};
    return journal::Append("item", fields, 2);
  }
  return true;
}

}  // namespace

int CommandProgman(const char* operand, const char* arguments) {
  size_t length = 0;
  while (operand[length] && !(operand[length] >= '0' && operand[length] <= '9')) ++length;
  TString command(operand, length);
  TString expanded(arguments);
  if (ExpandRefs(expanded) != 0) return 1;
  if (journal::Active() && !Record(command, expanded.c_str())) return 1;
  // A missing manager, a refused command or a lost conversation are all silent.
  progman::Execute(command.c_str(), expanded.c_str());
  return 0;
}
