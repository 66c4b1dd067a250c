#include "script/section_runner.h"

#include <stdlib.h>
#include <string.h>

#include "platform/profile.h"
#include "platform/progress.h"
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

int WalkSection(const char* file, const char* section, void* context, RawEntryHandler handler) {
  if (SectionDepth >= kMaxSectionDepth) {
    TranscriptNote("section runs nest too deeply; the innermost run fails");
    return kDepthExceededStatus;
  }
  // One heap block per run: runs nest deeply, and the run owns copies of the names it walks
  // because the texts they came from may change while its entries run.
  size_t fileSize = strlen(file) + 1;
  size_t sectionSize = strlen(section) + 1;
  char* keys = static_cast<char*>(malloc(kKeyListSize + kEntryValueSize + fileSize + sectionSize));
  if (!keys) return 1;
  char* value = keys + kKeyListSize;
  char* ownFile = value + kEntryValueSize;
  char* ownSection = ownFile + fileSize;
  memcpy(ownFile, file, fileSize);
  memcpy(ownSection, section, sectionSize);

  TranscriptSectionBegin(ownSection, SectionDepth);
  ++SectionDepth;
  profile::GetString(ownSection, nullptr, keys, kKeyListSize, ownFile);

  int status = 0;
  for (char* name = keys; *name; name += strlen(name) + 1) {
    size_t length = strlen(name);
    profile::GetString(ownSection, name, value, kEntryValueSize, ownFile);
    // A name that reaches the end of the list may have been cut to fit: the profile functions
    // report a list that fills the buffer exactly as they report a cut one. A name with a value
    // is an entry of the section and runs; a cut name names none, and running it under its
    // shortened name could run another command, so a name without a value there is dropped.
    if (name + length + 1 == keys + kKeyListSize - 1 && !*value) break;
    ApplyQuoteRule(value);
    progress::Entry(ownSection, name);
    status = handler(name, value, context);
    TranscriptEntry(ownSection, name, value, status, SectionDepth - 1);
    if (status != 0) break;
  }

  --SectionDepth;
  TranscriptSectionEnd(ownSection, status, SectionDepth);
  free(keys);
  return status;
}
