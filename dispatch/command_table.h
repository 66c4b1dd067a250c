// The command table: one row per command, in the order its key tests are made. Matching reads
// the word columns only and is a pure function of the key. The dispatcher expands the operand
// and the value as the expansion columns say and calls the handler column; tools that read
// scripts (the checker) read the same expansion and section columns.
#pragma once

#include <stddef.h>

#include "script/expansion.h"
#include "script/procedure.h"

enum class Command : unsigned char {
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
  kJournal,
  kRollback,
  kUndo,
  kShared,
};

// How a key test compares: a word over its own length without regard to ASCII case, or a sign
// with the key's first character exactly.
enum class KeyTest : unsigned char { kWord, kSign };

// Which section, if any, the value names.
enum class SectionUse : unsigned char {
  kNone,
  kProcedure,       // a section run as a procedure
  kErrorProcedure,  // a procedure run later, when the start section fails
  // By the form of the key (kConditionalParts, kSwitchCases): a conditional names a
  // procedure, a switch its case list.
  kQuery,
  kCaseList,         // a switch's case list: "label = procedure" entries
  kRegistrySection,  // "key", "root", "default", "delete..." and values
  kIniSection,       // "inifile", "section" and entries
  kVersionSection,   // "company", "product", "version" and three outcome procedures
  kDialogSection,    // "resid", control entries, "run", "button...", "ok..."
  kLinkSection,      // the shortcut's properties
  kJournalRecords,   // journal records, taken back by "undo"
};

// Receives the operand and the value as the row's expansion columns leave them.
using CommandHandler = int (*)(const CommandCall& call);

// The enumerations take a byte each: a row is 16 bytes of the installer instead of 28.
struct CommandRow {
  const char* word;  // a command word, or a one-character sign
  KeyTest test;
  Command command;
  // Never null (the table checks it when it is compiled).
  CommandHandler handler;
  Expansion operand;
  Expansion value;
  SectionUse section;
};

// The rows in test order, and how many there are.
const CommandRow* CommandTable(size_t* count);

// The first row whose key test `key` passes, or null.
const CommandRow* MatchCommandRow(const char* key);
// The command of that row, kNone when no test passes.
Command MatchCommand(const char* key);
