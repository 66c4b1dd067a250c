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

// A profile target "file{section}entry": the file ends at the first "{", the section at the
// first "}" after it, the entry is the rest. False when either brace is missing.
struct ProfileTarget {
  TString file;
  TString section;
  TString entry;
};
bool SplitProfileTarget(const char* text, ProfileTarget* target);

// The special folder's CSIDL number for an upper-case name, or -1 when the name is unknown.
int SpecialFolderId(const char* upperName);
// The special folders' names in table order, null after the last.
const char* SpecialFolderNameAt(size_t index);
