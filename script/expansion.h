// The three levels of text expansion. Each changes `text` in place and returns 0 on success or
// a non-zero failure value; on failure the text is partly expanded and must not be used.
#pragma once

#include "platform/tstring.h"

// A text that refers to itself would substitute without end; these bounds make it fail instead.
// The substitutions are counted over one expansion and every expansion nested in it through
// profile references, which nest at most kMaxReferenceDepth deep.
constexpr int kMaxSubstitutions = 4096;
constexpr size_t kMaxExpandedLength = 32768;
constexpr int kMaxReferenceDepth = 16;

// Buffers of the references.
constexpr size_t kRegistryReferenceSize = 260;
constexpr size_t kProfileReferenceSize = 261;

// %NAME% variables. 0, or 1 + the position of the failing "%".
int ExpandVars(TString& text);
// ExpandVars, then <registry> and <^file{section}key> references. 0; 1 when ExpandVars failed
// or a profile reference is malformed; or 1 + the position of the failing "<".
int ExpandRefs(TString& text);
// ExpandRefs, then a leading (FOLDER) special-folder prefix. 0 or 1.
int ExpandFull(TString& text);

// What a command does with one of its texts before it uses it. The command table gives one for
// each row's operand and value; a family's part rules give one for each part it splits out.
enum class Expansion : unsigned char {
  kUnused,     // the command does not look at it
  kAsWritten,  // reaches the command exactly as read
  kVars,       // ExpandVars
  kRefs,       // ExpandRefs
  kFull,       // ExpandFull
  // ExpandFull; when it fails the command is skipped and the section goes on.
  kFullOrSkip,
  // ExpandRefs, by the command itself at the point it uses the text, which may be never.
  kRefsWhenUsed,
  kParts,   // split first; each part has its own rule (in the family's part rules)
  kStored,  // kept unexpanded in a variable, expanded at each use
};

// Applies the level `how` names (kVars; kRefs and kRefsWhenUsed; kFull and kFullOrSkip); any
// other rule leaves the text as it is. 0, or the level's failure value.
int ApplyExpansion(TString& text, Expansion how);

// A profile target "file{section}entry": the file ends at the first "{", the section at the
// first "}" after it, the entry is the rest. False when either brace is missing. The target of
// "^" and a <^...> reference are split by this and expand their parts by kProfileTargetParts.
struct ProfileTarget {
  TString file;
  TString section;
  TString entry;
};
bool SplitProfileTarget(const char* text, ProfileTarget* target);
// How each part of a profile target is expanded; an empty file is not expanded (it names
// WIN.INI).
struct ProfileTargetRules {
  Expansion file;
  Expansion section;
  Expansion entry;
};
constexpr ProfileTargetRules kProfileTargetParts{Expansion::kFull, Expansion::kRefs,
                                                 Expansion::kRefs};

// The special folder's CSIDL number for an upper-case name, or -1 when the name is unknown.
int SpecialFolderId(const char* upperName);
// The special folders' names in table order, null after the last.
const char* SpecialFolderNameAt(size_t index);
