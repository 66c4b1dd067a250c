// Windows file attributes on the host: directory and read-only come from the file itself (no
// write permission means read-only), hidden and system are kept beside it in memory, keyed by
// the file's identity so that they follow a rename as on Windows.
#pragma once

#include <sys/stat.h>

namespace host {
namespace internal {

// The attributes FindFirstFileA would report (plain files carry the archive bit).
unsigned AttributesOf(const struct stat& info);
// Hidden (2) and system (4) bits of an entry; other bits are ignored.
void SetHiddenAndSystem(const struct stat& info, unsigned attributes);
// Drops what is kept for an entry that is being deleted.
void ForgetAttributes(const struct stat& info);
void ResetAttributes();

}  // namespace internal
}  // namespace host
