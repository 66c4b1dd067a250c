#include "dispatch/command_table.h"

#include <string.h>

#include "actions/file_copy.h"
#include "actions/fonts.h"
#include "actions/journal_commands.h"
#include "actions/launch.h"
#include "actions/progman_command.h"
#include "actions/shortcuts.h"
#include "actions/system_commands.h"
#include "dialogs/dialog_command.h"
#include "journal/registry_records.h"
#include "journal/undo.h"
#include "platform/tstring.h"
#include "platform/window_control.h"
#include "registry/profile_write.h"
#include "registry/reg_commands.h"
#include "registry/sections.h"
#include "registry/version_check.h"
#include "script/control_flow.h"
#include "script/script_state.h"

namespace {

using E = Expansion;
using S = SectionUse;
constexpr KeyTest W = KeyTest::kWord;
constexpr KeyTest G = KeyTest::kSign;

// In test order. No word is a prefix of another and none begins with a sign, so at most one
// test passes for any key. A value that names a section is the section's name: the entries of
// that section are read, and expanded by their own rules, by the command's family.
constexpr CommandRow kCommandTable[] = {
    {"abort", W, Command::kAbort, [](const CommandCall&) { return 1; }, E::kUnused, E::kUnused,
     S::kNone},
    // Four comma-separated fields, none expanded (SplitSendCommand).
    {"sendcommand", W, Command::kSendCommand,
     [](const CommandCall& c) { return CommandSendCommand(c.value); }, E::kUnused, E::kAsWritten,
     S::kNone},
    {"sub", W, Command::kSub, [](const CommandCall& c) { return CommandSub(c.value, c.procedure); },
     E::kUnused, E::kRefs, S::kProcedure},
    // The target's parts: kProfileTargetParts.
    {"^", G, Command::kProfileWrite,
     [](const CommandCall& c) { return CommandWriteProfileEntry(c.operand, c.value); }, E::kParts,
     E::kVars, S::kNone},
    {"waitto", W, Command::kWaitTo, [](const CommandCall& c) { return CommandWaitTo(c.value); },
     E::kUnused, E::kRefs, S::kNone},
    {"waitfor", W, Command::kWaitFor, [](const CommandCall& c) { return CommandWaitFor(c.value); },
     E::kUnused, E::kRefs, S::kNone},
    {"mci", W, Command::kMci, [](const CommandCall& c) { return CommandMci(c.value); }, E::kUnused,
     E::kRefs, S::kNone},
    {"%", G, Command::kAssign,
     [](const CommandCall& c) { return CommandAssign(c.operand, c.value); }, E::kAsWritten,
     E::kParts, S::kNone},  // kAssignedParts
    // kConditionalParts or kSwitchCases, by the form of the operand; the conditional's section
    // is expanded only when the test passes.
    {"?", G, Command::kQuery,
     [](const CommandCall& c) { return CommandQuery(c.operand, c.value, c.procedure); }, E::kParts,
     E::kParts, S::kQuery},
    {"reboot", W, Command::kReboot,
     [](const CommandCall&) { return CommandExitWindows(sys::kExitReboot); }, E::kUnused,
     E::kUnused, S::kNone},
    {"restart", W, Command::kRestart,
     [](const CommandCall&) { return CommandExitWindows(sys::kExitReboot); }, E::kUnused,
     E::kUnused, S::kNone},
    {"shutdown", W, Command::kShutdown,
     [](const CommandCall&) { return CommandExitWindows(sys::kExitShutdown); }, E::kUnused,
     E::kUnused, S::kNone},
    {"error", W, Command::kError, [](const CommandCall& c) { return CommandError(c.value); },
     E::kUnused, E::kRefs, S::kErrorProcedure},
    {"filedel", W, Command::kFileDel,
     [](const CommandCall& c) { return CommandFileDelete(c.value); }, E::kUnused, E::kFullOrSkip,
     S::kNone},
    {"#", G, Command::kSetRegValue,
     [](const CommandCall& c) { return CommandSetRegValue(c.operand, c.value); }, E::kRefs,
     E::kRefs, S::kNone},
    {"regaddkey", W, Command::kRegAddKey,
     [](const CommandCall& c) { return CommandRegAddKey(c.value); }, E::kUnused, E::kRefs,
     S::kNone},
    {"regdelkey", W, Command::kRegDelKey,
     [](const CommandCall& c) { return CommandRegDelKey(c.value); }, E::kUnused, E::kRefs,
     S::kNone},
    {"registry", W, Command::kRegistry,
     [](const CommandCall& c) { return ApplyRegistrySection(ScriptPath.c_str(), c.value); },
     E::kUnused, E::kAsWritten, S::kRegistrySection},
    {"uninstall", W, Command::kUninstall,
     [](const CommandCall& c) { return CommandUninstall(c.value, c.procedure); }, E::kUnused,
     E::kRefs, S::kNone},
    {"link", W, Command::kLink, [](const CommandCall& c) { return CommandLink(c.value); },
     E::kUnused, E::kAsWritten, S::kLinkSection},
    {"version", W, Command::kVersion,
     [](const CommandCall& c) { return CommandVersion(c.value, c.procedure); }, E::kUnused,
     E::kAsWritten, S::kVersionSection},
    {"dialog", W, Command::kDialog,
     [](const CommandCall& c) { return CommandDialog(c.value, c.procedure); }, E::kUnused,
     E::kAsWritten, S::kDialogSection},
    // Belongs to dialog sections; as a procedure entry it does nothing.
    {"checkspace", W, Command::kCheckSpace, [](const CommandCall&) { return 0; }, E::kUnused,
     E::kUnused, S::kNone},
    {":", G, Command::kCopyFiles,
     [](const CommandCall& c) { return CommandCopyFiles(c.operand, c.value, c.procedure.window); },
     E::kFull, E::kFull, S::kNone},
    {"&", G, Command::kShortcut,
     [](const CommandCall& c) { return CommandShortcut(c.operand, c.value); }, E::kFull, E::kFull,
     S::kNone},
    {"ini", W, Command::kIni,
     [](const CommandCall& c) { return ApplyIniSection(ScriptPath.c_str(), c.value); }, E::kUnused,
     E::kAsWritten, S::kIniSection},
    {"$", G, Command::kFontAdd,
     [](const CommandCall& c) { return CommandAddFont(c.operand, c.value); }, E::kAsWritten,
     E::kFull, S::kNone},
    {"fontdel", W, Command::kFontDel,
     [](const CommandCall& c) { return CommandDeleteFont(c.value); }, E::kUnused, E::kAsWritten,
     S::kNone},
    {"@", G, Command::kProgman,
     [](const CommandCall& c) { return CommandProgman(c.operand, c.value); }, E::kAsWritten,
     E::kRefs, S::kNone},
    {"title", W, Command::kTitle,
     [](const CommandCall& c) { return CommandTitle(c.value, c.procedure.window); }, E::kUnused,
     E::kRefs, S::kNone},
    {"run", W, Command::kRun,
     [](const CommandCall& c) { return LaunchProgram(c.procedure.window, c.value, 1); }, E::kUnused,
     E::kFull, S::kNone},
    {"start", W, Command::kStart,
     [](const CommandCall& c) { return LaunchProgram(c.procedure.window, c.value, 0); }, E::kUnused,
     E::kFull, S::kNone},
    {"journal", W, Command::kJournal, [](const CommandCall& c) { return CommandJournal(c.value); },
     E::kUnused, E::kFull, S::kNone},
    {"rollback", W, Command::kRollback, [](const CommandCall&) { return CommandRollback(); },
     E::kUnused, E::kUnused, S::kNone},
    {"undo", W, Command::kUndo, [](const CommandCall& c) { return journal::CommandUndo(c.value); },
     E::kUnused, E::kAsWritten, S::kJournalRecords},
    {"shared", W, Command::kShared,
     [](const CommandCall& c) { return journal::CommandShared(c.value); }, E::kUnused, E::kFull,
     S::kNone},
};

constexpr size_t kRowCount = sizeof kCommandTable / sizeof kCommandTable[0];
static_assert(kRowCount < 256, "row numbers are kept in bytes");

constexpr bool EveryRowHasAHandler() {
  for (const CommandRow& row : kCommandTable) {
    if (!row.handler) return false;
  }
  return true;
}
// The dispatcher calls a matched row's handler without asking.
static_assert(EveryRowHasAHandler(), "a row without a handler");

bool Passes(const CommandRow& row, const char* key) {
  if (row.test == KeyTest::kSign) return key[0] == row.word[0];
  return StartsWithNoCase(key, row.word, strlen(row.word));
}

// The rows grouped by the first character of their word or sign, folded to lower case (a sign
// is no letter and folds to itself): every entry of every section is matched, and only the
// rows of its own first character can pass.
struct RowsByFirstCharacter {
  unsigned char begin[257];  // the rows of character c are order[begin[c]] to order[begin[c+1]]
  unsigned char order[kRowCount];
};

RowsByFirstCharacter GroupRows() {
  RowsByFirstCharacter groups{};
  size_t counts[256] = {};
  for (const CommandRow& row : kCommandTable)
    ++counts[static_cast<unsigned char>(AsciiLower(row.word[0]))];
  size_t next[256];
  size_t start = 0;
  for (size_t c = 0; c < 256; ++c) {
    groups.begin[c] = static_cast<unsigned char>(start);
    next[c] = start;
    start += counts[c];
  }
  groups.begin[256] = static_cast<unsigned char>(start);
  for (size_t i = 0; i < kRowCount; ++i) {
    size_t c = static_cast<unsigned char>(AsciiLower(kCommandTable[i].word[0]));
    groups.order[next[c]++] = static_cast<unsigned char>(i);
  }
  return groups;
}

}  // namespace

const CommandRow* CommandTable(size_t* count) {
  *count = kRowCount;
  return kCommandTable;
}

const CommandRow* MatchCommandRow(const char* key) {
  static const RowsByFirstCharacter groups = GroupRows();
  size_t c = static_cast<unsigned char>(AsciiLower(key[0]));
  for (size_t i = groups.begin[c]; i < groups.begin[c + 1]; ++i) {
    const CommandRow& row = kCommandTable[groups.order[i]];
    if (Passes(row, key)) return &row;
  }
  return nullptr;
}

Command MatchCommand(const char* key) {
  const CommandRow* row = MatchCommandRow(key);
  return row ? row->command : Command::kNone;
}
