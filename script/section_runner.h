// The section runner: runs one section of the script entry by entry through a handler.
#pragma once

#include <stddef.h>

// Fixed buffers of a section run.
constexpr size_t kKeyListSize = 2048;
constexpr size_t kEntryValueSize = 256;
// Section runs nest through "sub", conditionals, switches and dialogs; a script that calls
// itself without end stops here with kDepthExceededStatus instead of overflowing the stack.
constexpr int kMaxSectionDepth = 200;
constexpr int kDepthExceededStatus = 1;

// The context of handlers that need none.
struct NoContext {};

// The untyped form the runner calls; use ForEachEntry below, which checks the context's type.
using RawEntryHandler = int (*)(const char* key, const char* value, void* context);
int WalkSection(const char* file, const char* section, void* context, RawEntryHandler handler);

// Runs `section` of `file`, handing each entry to `handler` with `context`; 0 when every
// handler returned 0 or the section has no entries, else the first non-zero status. `value`
// is valid only during the call. The run copies `file` and `section` first: a handler may
// change the text they came from (an "error" entry inside the error section does).
// The context's type is part of the handler's: a handler cannot be given another's context.
template <class Context>
int ForEachEntry(const char* file, const char* section, Context& context,
                 int (*handler)(const char* key, const char* value, Context& context)) {
  struct Call {
    Context* context;
    int (*handler)(const char*, const char*, Context&);
  } call{&context, handler};
  RawEntryHandler thunk = [](const char* key, const char* value, void* raw) {
    Call* typed = static_cast<Call*>(raw);
    return typed->handler(key, value, *typed->context);
  };
  return WalkSection(file, section, &call, thunk);
}

// The quote rule applied to each value before its handler sees it: of a value of at least two
// characters, a doubled closing quote loses one, then a doubled opening quote loses one.
void ApplyQuoteRule(char* value);
