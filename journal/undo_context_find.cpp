/*
 * Searches the context's records from the last to the first, so the newest match wins.
 */
#include <string.h>

#include "journal/undo.h"

namespace journal {

const Record* UndoContext::Find(const char* kind, const char* path) const {
  // With a count of 0 the body never runs.
  for (size_t i = count_; i-- > 0;) {
    const Record& record = records_[i];
    if (strcmp(record.kind.c_str(), kind) == 0 && EqualsNoCase(record.Field(0), path))
      return &record;
  }
  return nullptr;
}

}  // namespace journal
