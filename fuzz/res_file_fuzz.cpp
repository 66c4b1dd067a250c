// tallow-res's reader of compiled resource files (res::ParseResFile) on any bytes: a file it
// accepts lists only resources whose data lies inside the file and is not empty, with names
// that are ASCII, upper-case and within kMaxNameLength; a file it refuses names an offset
// inside the file.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "tools/tallow_res/res_file.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

void CheckId(const res::ResId& id) {
  if (id.isOrdinal) {
    Check(id.ordinal != 0);
    return;
  }
  Check(!id.text.empty() && id.text.size() <= res::kMaxNameLength);
  for (char c : id.text) Check(c > 0 && !(c >= 'a' && c <= 'z'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<res::ResEntry> entries;
  size_t offset = 0;
  int status = res::ParseResFile(data, size, &entries, &offset);
  if (status != res::kResOk) {
    Check(offset <= size);
    return 0;
  }
  Check(!entries.empty() && entries.size() <= res::kMaxEntries);
  for (const res::ResEntry& entry : entries) {
    Check(entry.dataSize > 0 && entry.dataOffset <= size &&
          entry.dataSize <= size - entry.dataOffset);
    Check(entry.dataOffset % 4 == 0);
    CheckId(entry.type);
    CheckId(entry.name);
  }
  return 0;
}
