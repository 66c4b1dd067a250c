// "&" (a shortcut to a target) and "link" (a shortcut described by a section of the script),
// through the shell-link component.
#pragma once

#include <stddef.h>

#include "platform/paths.h"

// Each entry of a link section is read into this many characters, terminator included.
constexpr size_t kLinkEntrySize = 261;
// Target, icon and working directory paths are handed to the shell in MAX_PATH buffers.
constexpr size_t kLinkPathSize = sys::kMaxPath;

// An icon entry "path,index", split at its last comma: the path before it and the index that
// atol reads after it (0 when no number follows, or without a comma, when the whole text is the
// path). The index saturates at the bounds of a 32-bit number.
struct IconLocation {
  const char* path;  // the start of the text; the path is its first `pathLength` characters
  size_t pathLength;
  int index;
};
IconLocation SplitIconLocation(const char* text);

// "&": `target` is the key after "&", `file` the value, both expanded (the table's row). 1 when
// a path does not fit, the directories of the shortcut cannot be made, or the component model
// was not freshly initialised; 0 otherwise, also when no shortcut could be made.
int CommandShortcut(const char* target, const char* file);

// "link": `section` names the section of the script that describes the shortcut. 1 when
// "source" or "dest" is missing, fails to expand or does not fit, when the directories cannot be
// made, or when an optional entry fails (the shortcut is then saved without it); 0 otherwise.
int CommandLink(const char* section);
