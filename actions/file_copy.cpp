#include "actions/file_copy.h"

#include <string.h>

#include "actions/path_parts.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/lz_expand.h"
#include "platform/messages.h"
#include "platform/tstring.h"
#include "script/expansion.h"

namespace {

constexpr size_t kPath = sys::kMaxPath;

// DOS find-first: hidden, system and directory entries need one of their bits in the mask.
bool Admits(unsigned attributes, unsigned mask) {
  constexpr unsigned kMasked = files::kHidden | files::kSystem | files::kDirectory;
  return (attributes & kMasked & ~mask) == 0;
}

bool NextAdmitted(FindHandle search, files::FindEntry* entry, unsigned mask) {
  while (files::FindNextEntry(search, entry))
    if (Admits(entry->attributes, mask)) return true;
  return false;
}

bool Exists(const char* path) {
  return sys::FindFirstWithAttributes(path, kExistFindMask);
}

enum class CopyResult { kCopied, kSkipped, kFailed };

// Copies the open source `source` into a temporary file in `directory` and puts it in place of
// `destination`. The source is closed on every path.
CopyResult CopyInto(int source, const char* destination, const char* directory) {
  uint32_t existing = files::ReadAttributes(destination);
  if (existing != files::kNoAttributes && (existing & (files::kReadOnly | files::kDirectory))) {
    lzx::Close(source);
    return CopyResult::kSkipped;
  }
  char temporary[kPath];
  if (!files::MakeTempFileIn(directory, temporary)) {
    lzx::Close(source);
    return CopyResult::kSkipped;
  }
  int dest = lzx::Open(temporary, lzx::kOpenCreate);
  if (dest < 0) {
    lzx::Close(source);
    files::RemoveFile(temporary);
    return CopyResult::kSkipped;
  }
  int32_t copied = lzx::Copy(source, dest);
  lzx::Close(dest);
  lzx::Close(source);
  if (copied < 0) {
    files::RemoveFile(temporary);
    return CopyResult::kFailed;
  }
  if (!files::MoveReplacing(temporary, destination)) {
    files::RemoveFile(temporary);
    return CopyResult::kSkipped;
  }
  return CopyResult::kCopied;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

int CopyFiles(const char* pattern, const char* destinationDirectory) {
  if (MakePath(destinationDirectory, 0) != 0) return 1;
  PathParts parts;
  char prefix[kPath];
  if (!SplitPath(pattern, &parts) || !JoinPath(prefix, kPath, parts.drive, parts.directory))
    return 1;

  files::FindEntry entry;
  files::OwnedFind search(files::FindFirstEntry(pattern, &entry));
  if (!search) return 0;
  if (!Admits(entry.attributes, kCopyFindMask) &&
      !NextAdmitted(search.Get(), &entry, kCopyFindMask))
    return 0;
  do {
    char source[kPath];
    char destination[kPath];
    // A source path that does not fit fails like a source that cannot be opened; a destination
    // that does not fit is skipped like one that cannot be created.
    if (!JoinPath(source, kPath, prefix, entry.name)) return 1;
    bool destinationFits = JoinPath(destination, kPath, destinationDirectory, "\\", entry.name);
    PumpMessages();
    int sourceHandle = lzx::Open(source, lzx::kOpenRead);
    if (sourceHandle < 0) return 1;
    if (!destinationFits) {
      lzx::Close(sourceHandle);
      continue;
    }
    if (CopyInto(sourceHandle, destination, destinationDirectory) == CopyResult::kFailed) return 1;
  } while (NextAdmitted(search.Get(), &entry, kCopyFindMask));
  return 0;
}

int MakePath(const char* path, int fileMode) {
  PathParts parts;
  if (!SplitPath(path, &parts)) return -1;
  const char* directory = parts.directory;
  size_t start = 0;
  // The root and leading "." and ".." components are never tested or created.
  while (directory[start] == '.' || directory[start] == '\\') ++start;
  for (size_t i = start; directory[i]; ++i) {
    if (directory[i] != '\\') continue;
    char component[kPathPartSize];
    memcpy(component, directory, i);
    component[i] = '\0';
    char prefix[kPath];
    if (!JoinPath(prefix, kPath, parts.drive, component)) return -1;
    if (!Exists(prefix) && !files::MakeDirectory(prefix)) return -1;
  }
  if (fileMode) return 0;
  if (Exists(path)) return 0;
  return files::MakeDirectory(path) ? 0 : -1;
}

int DeleteTree(const char* pattern) {
  PathParts parts;
  char prefix[kPath];
  if (!SplitPath(pattern, &parts) || !JoinPath(prefix, kPath, parts.drive, parts.directory))
    return -1;
  files::FindEntry entry;
  files::OwnedFind search(files::FindFirstEntry(pattern, &entry));
  if (!search) return 0;
  bool failed = false;
  do {
    char full[kPath];
    // An entry whose path does not fit is never acted on under a cut name.
    if (!JoinPath(full, kPath, prefix, entry.name)) {
      failed = true;
      continue;
    }
    if (entry.attributes & files::kDirectory) {
      if (strcmp(entry.name, ".") == 0 || strncmp(entry.name, "..", 2) == 0) continue;
      char inside[kPath];
      if (strlen(full) < kMaxEnteredDirectory && JoinPath(inside, kPath, full, "\\*.*")) {
        if (DeleteTree(inside) != 0) failed = true;
      } else {
        failed = true;
      }
      if (!files::RemoveEmptyDirectory(full)) failed = true;
    } else if (!files::RemoveFile(full)) {
      failed = true;
    }
  } while (files::FindNextEntry(search.Get(), &entry));
  return failed ? -1 : 0;
}

bool NamesWholeDrive(const char* pattern) {
  PathParts parts;
  if (!SplitPath(pattern, &parts)) return false;
  // "\", "\.\", "\..\.." and the like all name the root of the drive.
  if (!IsSeparator(parts.directory[0])) return false;
  for (const char* p = parts.directory; *p; ++p)
    if (!IsSeparator(*p) && *p != '.') return false;
  char file[2 * kPathPartSize];
  JoinPath(file, sizeof file, parts.name, parts.extension);
  if (!file[0]) return true;
  bool star = false;
  for (const char* p = file; *p; ++p) {
    if (*p == '*')
      star = true;
    else if (*p != '.')
      return false;
  }
  return star;
}

int CommandCopyFiles(const char* sourcePattern, const char* destination) {
  TString source(sourcePattern);
  if (ExpandFull(source) != 0) return 1;
  TString directory(destination);
  if (ExpandFull(directory) != 0) return 1;
  return CopyFiles(source.c_str(), directory.c_str());
}

int CommandFileDelete(const char* pattern) {
  TString expanded(pattern);
  // Neither a failed expansion nor anything that stays stops the section.
  if (ExpandFull(expanded) != 0) return 0;
  // An empty variable must not turn "%APP%\*.*" into the whole drive.
  if (NamesWholeDrive(expanded.c_str())) return 0;
  DeleteTree(expanded.c_str());
  return 0;
}
