// The section runner: runs one section of the script entry by entry through a handler.
#pragma once

#include <stddef.h>

// Returns 0 to go on with the next entry; any other value stops the section and becomes its
// result. `value` is valid only during the call.
using EntryHandler = int (*)(const char* key, const char* value, void* context);

// Fixed buffers of a section run.
constexpr size_t kKeyListSize = 2048;
constexpr size_t kEntryValueSize = 256;
// Section runs nest through "sub", conditionals, switches and dialogs; a script that calls
// itself without end stops here with kDepthExceededStatus instead of overflowing the stack.
constexpr int kMaxSectionDepth = 200;
constexpr int kDepthExceededStatus = 1;

// Runs `section` of `file` with `handler`; 0 when every handler returned 0 or the section has
// no entries, else the first non-zero status.
int ForEachEntry(const char* file, const char* section, void* context, EntryHandler handler);

// The quote rule applied to each value before its handler sees it: of a value of at least two
// characters, a doubled closing quote loses one, then a doubled opening quote loses one.
void ApplyQuoteRule(char* value);
