#include "journal/undo_text.h"

#include <string.h>

#include "journal/undo.h"
#include "platform/tstring.h"

namespace journal {
namespace {

// Room for a whole profile text and its quotes.
char g_joined[32768 + 8];

}  // namespace

const char* Joined(const char* a, const char* b, const char* c, const char* d, const char* e) {
  const char* parts[] = {a, b, c, d, e};
  size_t used = 0;
  for (const char* part : parts) {
    CopyTruncated(g_joined + used, sizeof g_joined - used, part);
    used += strlen(g_joined + used);
  }
  return g_joined;
}

// Kept here, beside the other small lookups the undo of one record makes.
const Record* UndoContext::Find(const char* kind, const char* path) const {
  for (size_t i = count_; i-- > 0;) {
    const Record& record = records_[i];
    if (strcmp(record.kind.c_str(), kind) == 0 && EqualsNoCase(record.Field(0), path))
      return &record;
  }
  return nullptr;
}

}  // namespace journal
