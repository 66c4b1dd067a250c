// Command matching and dispatch of script entries.
#pragma once

enum class Command {
  kNone,  // no test passes: the entry is ignored
  kAbort,
  kSendCommand,
  kSub,
  kProfileWrite,  // "^"
  kWaitTo,
  kWaitFor,
  kMci,
  kAssign,  // "%"
  kQuery,   // "?": conditional or switch
  kReboot,
  kRestart,
  kShutdown,
  kError,
  kFileDel,
  kSetRegValue,  // "#"
  kRegAddKey,
  kRegDelKey,
  kRegistry,
  kUninstall,
  kLink,
  kVersion,
  kDialog,
  kCheckSpace,
  kCopyFiles,  // ":"
  kShortcut,   // "&"
  kIni,
  kFontAdd,  // "$"
  kFontDel,
  kProgman,  // "@"
  kTitle,
  kRun,
  kStart,
};

// Which command an entry's key selects: the first passing test of the command table, in order.
// Words match the key's beginning over their own length without regard to ASCII case; signs
// match the key's first character exactly.
Command MatchCommand(const char* key);

// The entry handler of script procedures: drains the message queue, matches the key and
// carries the command out. `context` is the window the section runs in the name of.
int ExecuteCommand(const char* key, const char* value, void* context);
