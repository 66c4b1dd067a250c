// Splitting a Windows path into drive, directory, name and extension, and joining texts into
// fixed path buffers without ever cutting them.
#pragma once

#include <stddef.h>

// Sizes of the parts of a split path, terminator included.
constexpr size_t kDrivePartSize = 3;
constexpr size_t kPathPartSize = 256;

struct PathParts {
  char drive[kDrivePartSize];     // a leading letter and colon, or empty
  char directory[kPathPartSize];  // up to and including the last "\" or "/"
  char name[kPathPartSize];       // the last component without its extension
  char extension[kPathPartSize];  // from the last "." of the last component, dot included
};

// False when a part does not fit its buffer: such a path is not acted on, since a cut part
// would name another file.
bool SplitPath(const char* path, PathParts* parts);

// The length of the root `path` begins with, separator included: "C:\" or "C:" (drive-relative),
// "\", a share's "\\server\share\", and after "\\?\" or "\\.\" a drive, "UNC\server\share\" or a
// device's name; 0 for a relative path. Nothing of a root is ever created or removed.
size_t RootLength(const char* path);

// Joins up to four texts into `out` (`size` bytes). False, with `out` emptied, when they do not
// fit: a cut path could name another file.
bool JoinPath(char* out, size_t size, const char* a, const char* b, const char* c = "",
              const char* d = "");
