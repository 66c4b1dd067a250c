// The DOS-style find-first, on the find service of either platform.
#include "platform/file_system.h"
#include "platform/files.h"

namespace files {

bool FindFirstWithAttributes(const char* path, unsigned mask) {
  FindEntry entry;
  OwnedFind search(FindFirstEntry(path, &entry));
  if (!search) return false;
  do {
    if (DosAdmits(entry.attributes, mask)) return true;
  } while (files::FindNextEntry(search.Get(), &entry));
  return false;
}

}  // namespace files
