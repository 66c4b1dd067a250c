// The DOS-style find-first, on the find service of either platform.
#include "platform/file_system.h"
#include "platform/files.h"

namespace sys {

bool FindFirstWithAttributes(const char* path, unsigned mask) {
  files::FindEntry entry;
  files::OwnedFind search(files::FindFirstEntry(path, &entry));
  if (!search) return false;
  do {
    if (files::DosAdmits(entry.attributes, mask)) return true;
  } while (files::FindNextEntry(search.Get(), &entry));
  return false;
}

}  // namespace sys
