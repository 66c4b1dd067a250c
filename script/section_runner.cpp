#include "script/section_runner.h"

#include <stdlib.h>
#include <string.h>

#include "platform/profile.h"
#include "script/transcript.h"

namespace {

int SectionDepth = 0;

}  // namespace

void ApplyQuoteRule(char* value) {
  size_t length = strlen(value);
  if (length < 2) return;
  if (value[length - 1] == '"' && value[length - 2] == '"') value[--length] = '\0';
  if (length >= 2 && value[0] == '"' && value[1] == '"') memmove(value, value + 1, length);
}

int ForEachEntry(const char* file, const char* section, void* context, EntryHandler handler) {
  if (SectionDepth >= kMaxSectionDepth) {
    TranscriptNote("section runs nest too deeply; the innermost run fails");
    return kDepthExceededStatus;
  }
  // On the heap: runs nest deeply and each needs its own buffers.
  char* keys = static_cast<char*>(malloc(kKeyListSize + kEntryValueSize));
  if (!keys) return 1;
  char* value = keys + kKeyListSize;

  TranscriptSectionBegin(section, SectionDepth);
  ++SectionDepth;
  profile::GetString(section, nullptr, keys, kKeyListSize, file);

  int status = 0;
  for (char* name = keys; *name; name += strlen(name) + 1) {
    size_t length = strlen(name);
    // A name that reaches the end of the list may have been cut to fit; running it under a
    // shortened name could run another command, so it is dropped.
    if (name + length + 1 == keys + kKeyListSize - 1) break;
    profile::GetString(section, name, value, kEntryValueSize, file);
    ApplyQuoteRule(value);
    status = handler(name, value, context);
    TranscriptEntry(section, name, value, status, SectionDepth - 1);
    if (status != 0) break;
  }

  --SectionDepth;
  TranscriptSectionEnd(section, status, SectionDepth);
  free(keys);
  return status;
}
