// Writing a whole file so that it is never seen half-written: a complete new file beside it,
// renamed over the old one; and every byte of a descriptor written or read.
#pragma once

#include <string>

#include "platform/host/sandbox.h"

namespace host {
namespace internal {

// Writes `bytes` to a new file in the directory that holds `location`, then renames it over the
// entry. An existing entry must be a regular file the user may write (Windows refuses to
// replace a read-only file or a directory); it keeps its permission bits. False, with the old
// file as it was and no temporary file left, when anything fails.
bool ReplaceFile(const Location& location, const std::string& bytes);

// write(2) until every byte is written; false on an error other than an interruption.
bool WriteAll(int fd, const std::string& bytes);
// read(2) to the end, appending to `*bytes`; false on an error other than an interruption.
bool ReadAll(int fd, std::string* bytes);

}  // namespace internal
}  // namespace host
