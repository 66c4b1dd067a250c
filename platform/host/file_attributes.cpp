/*
 * Builds Windows attribute bits from a file's stat status and keeps the hidden and system bits,
 * which a host mode cannot hold, in one map shared by the whole process. Whoever deletes or
 * replaces a file must call ForgetAttributes, or a new file with the same inode inherits its bits.
 */
#include "platform/host/file_attributes.h"

#include <map>
#include <utility>

#include "platform/file_system.h"

namespace host {
namespace internal {
namespace {

using Identity = std::pair<dev_t, ino_t>;

std::map<Identity, unsigned>& Extra() {
  static std::map<Identity, unsigned> extra;
  return extra;
}

}  // namespace

unsigned AttributesOf(const struct stat& info) {
  unsigned attributes = S_ISDIR(info.st_mode) ? files::kDirectory : files::kArchive;
  if (!(info.st_mode & S_IWUSR)) attributes |= files::kReadOnly;
  auto extra = Extra().find(Identity(info.st_dev, info.st_ino));
  if (extra != Extra().end()) attributes |= extra->second;
  return attributes;
}

void SetHiddenAndSystem(const struct stat& info, unsigned attributes) {
  // Neither bit set erases the entry, so the map never stores a zero.
  unsigned kept = attributes & (files::kHidden | files::kSystem);
  if (kept)
    Extra()[Identity(info.st_dev, info.st_ino)] = kept;
  else
    ForgetAttributes(info);
}

void ForgetAttributes(const struct stat& info) {
  Extra().erase(Identity(info.st_dev, info.st_ino));
}

void ResetAttributes() {
  Extra().clear();
}

}  // namespace internal
}  // namespace host
