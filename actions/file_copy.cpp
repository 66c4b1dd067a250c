#include "actions/file_copy.h"

#include <string.h>

#include "actions/path_parts.h"
#include "journal/file_placing.h"
#include "journal/journal.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/lz_expand.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/tstring.h"

namespace {

constexpr size_t kPath = sys::kMaxPath;

bool NextAdmitted(FindHandle search, files::FindEntry* entry, unsigned mask) {
  while (files::FindNextEntry(search, entry))
    if (files::DosAdmits(entry->attributes, mask)) return true;
  return false;
}

bool Exists(const char* path) {
  return files::FindFirstWithAttributes(path, kExistFindMask);
}

// kFailed: a copy failed after its destination was written; kUnwritten: it failed before
// anything was written, and the destination is not ours to remove.
enum class CopyResult { kCopied, kSkipped, kFailed, kUnwritten };

CopyResult FromOutcome(files::CopyOutcome outcome) {
  return outcome == files::CopyOutcome::kCopied   ? CopyResult::kCopied
         : outcome == files::CopyOutcome::kFailed ? CopyResult::kFailed
                                                  : CopyResult::kSkipped;
}

// Expands the compressed `source`, open at its first byte, into `target` through the expansion
// library, which takes the file over. The library is handed files opened here: its own open
// would search for a relative name elsewhere and holds only 128 bytes of path. A destination
// that cannot be created fails the copy: nothing would be installed.
CopyResult Expand(FileHandle source, const char* target, uint32_t expandedLength) {
  lzx::OwnedSource from(lzx::InitSource(source));
  if (from.Get() < 0) return CopyResult::kUnwritten;
  int to = lzx::CreateTarget(target);
  if (to < 0) return CopyResult::kUnwritten;
  int32_t copied = lzx::Copy(from.Get(), to);
  bool written = lzx::CloseTarget(to);
  // Some expansion libraries report success for a stream cut short: the length the header
  // states is the only check the format has.
  if (copied < 0 || !written || static_cast<uint32_t>(copied) != expandedLength)
    return CopyResult::kFailed;
  return CopyResult::kCopied;
}

// Where a copy goes: a destination that exists is replaced only by a complete copy, made in a
// temporary file beside it and renamed over it; a new one is written directly. Either is
// removed again when the copy fails, so that no half-written file stays.
class CopyTarget {
 public:
  CopyTarget(const char* destination, const char* directory)
      : destination_(destination), directory_(directory) {}

  // Chooses the target for a destination that exists; false when it cannot be replaced.
  bool Replace() {
    uint32_t existing = files::ReadAttributes(destination_);
    if (existing != files::kNoAttributes && (existing & (files::kReadOnly | files::kDirectory)))
      return false;
    if (!files::MakeTempFileIn(directory_, temporary_)) return false;
    replacing_ = true;
    return true;
  }

  const char* Path() const { return replacing_ ? temporary_ : destination_; }

  CopyResult Finish(CopyResult result) {
    if (result == CopyResult::kCopied && replacing_ &&
        !files::MoveReplacing(temporary_, destination_))
      result = CopyResult::kSkipped;
    if (result != CopyResult::kCopied && (replacing_ || result == CopyResult::kFailed))
      files::RemoveFile(Path());
    return result;
  }

 private:
  const char* destination_;
  const char* directory_;
  char temporary_[kPath];
  bool replacing_ = false;
};

// With the journal on, every copy goes through a recorded temporary file (file_placing.h). A
// copy the journal cannot record is not made.
CopyResult CopyJournaled(files::OwnedFile& file, bool compressed, uint32_t expandedLength,
                         const char* destination) {
  journal::Placement placement;
  if (!files::Rewind(file.Get())) return CopyResult::kFailed;
  if (!placement.Begin(destination)) return CopyResult::kUnwritten;
  CopyResult copied = CopyResult::kCopied;
  files::CopySum sum;
  // An expansion writes through its library: its result is read back.
  const files::CopySum* written = compressed ? nullptr : &sum;
  if (compressed) {
    copied = Expand(file.Release(), placement.Temporary(), expandedLength);
  } else {
    files::CopyOutcome outcome = files::CopyToFile(file.Get(), placement.Temporary(), false, &sum);
    // Something there already is not ours to remove.
    if (outcome == files::CopyOutcome::kDestinationExists) placement.Forget();
    copied = FromOutcome(outcome);
  }
  // The temporary file goes with the placement; nothing at the destination was touched.
  if (copied != CopyResult::kCopied) return CopyResult::kUnwritten;
  switch (placement.Finish(written)) {
    case journal::Placement::Outcome::kPlaced:
      return CopyResult::kCopied;
    case journal::Placement::Outcome::kRefused:
      return CopyResult::kSkipped;
    case journal::Placement::Outcome::kFailed:
      break;
  }
  return CopyResult::kUnwritten;
}

CopyResult CopyOne(const char* source, const char* destination, const char* directory) {
  files::OwnedFile file(files::OpenForReading(source));
  if (!file) return CopyResult::kFailed;
  unsigned char head[lzx::kCompressedHeaderSize];
  long got = files::ReadBytes(file.Get(), head, sizeof head);
  if (got < 0) return CopyResult::kFailed;
  uint32_t expandedLength = 0;
  bool compressed = lzx::ParseCompressedHeader(head, static_cast<size_t>(got), &expandedLength);
  if (journal::Active()) return CopyJournaled(file, compressed, expandedLength, destination);
  CopyTarget target(destination, directory);
  if (compressed) {
    if (files::ReadAttributes(destination) != files::kNoAttributes && !target.Replace())
      return CopyResult::kSkipped;
    if (!files::Rewind(file.Get())) return CopyResult::kFailed;
    return target.Finish(Expand(file.Release(), target.Path(), expandedLength));
  }
  // Uncompressed: copied from the open file, with no second open and no library in between.
  if (!files::Rewind(file.Get())) return CopyResult::kFailed;
  files::CopyOutcome outcome = files::CopyToFile(file.Get(), destination, false);
  if (outcome == files::CopyOutcome::kDestinationExists) {
    if (!target.Replace() || !files::Rewind(file.Get())) return CopyResult::kSkipped;
    outcome = files::CopyToFile(file.Get(), target.Path(), true);
  }
  return target.Finish(FromOutcome(outcome));
}

}  // namespace

namespace {

// The first entry of `pattern` that a copy takes; null when there is none.
FindHandle FindFirstAdmitted(const char* pattern, files::FindEntry* entry) {
  FindHandle search = files::FindFirstEntry(pattern, entry);
  if (search && !files::DosAdmits(entry->attributes, kCopyFindMask) &&
      !NextAdmitted(search, entry, kCopyFindMask)) {
    files::CloseFind(search);
    return nullptr;
  }
  return search;
}

// What the copy of `pattern` will write, for its progress bar: the sizes the directory lists.
uint64_t TotalSize(const char* pattern) {
  files::FindEntry entry;
  files::OwnedFind search(FindFirstAdmitted(pattern, &entry));
  uint64_t total = 0;
  if (search) {
    do total += entry.size;
    while (NextAdmitted(search.Get(), &entry, kCopyFindMask));
  }
  return total;
}

int CopyEach(const char* pattern, const char* destinationDirectory) {
  if (MakePath(destinationDirectory, 0) != 0) return 1;
  PathParts parts;
  char prefix[kPath];
  if (!SplitPath(pattern, &parts) || !JoinPath(prefix, kPath, parts.drive, parts.directory))
    return 1;

  files::FindEntry entry;
  files::OwnedFind search(FindFirstAdmitted(pattern, &entry));
  if (!search) return 0;
  do {
    char source[kPath];
    char destination[kPath];
    // A source path that does not fit fails like a source that cannot be opened; a destination
    // that does not fit is skipped like one that cannot be created.
    if (!JoinPath(source, kPath, prefix, entry.name)) return 1;
    bool destinationFits = JoinPath(destination, kPath, destinationDirectory, "\\", entry.name);
    PumpMessages();
    progress::NextFile(entry.name, entry.size);
    if (!destinationFits) {
      files::OwnedFile readable(files::OpenForReading(source));
      if (!readable) return 1;
      continue;
    }
    CopyResult result = CopyOne(source, destination, destinationDirectory);
    if (result == CopyResult::kFailed || result == CopyResult::kUnwritten) return 1;
  } while (NextAdmitted(search.Get(), &entry, kCopyFindMask));
  return 0;
}

}  // namespace

int CopyFiles(const char* pattern, const char* destinationDirectory, WindowHandle page) {
  // One more pass over the directory before the copy, only when a bar shows it: the bar needs
  // the whole from the start.
  if (progress::BeginCopy(page)) progress::SetTotal(TotalSize(pattern));
  int status = CopyEach(pattern, destinationDirectory);
  progress::EndCopy(status == 0);
  return status;
}

namespace {

// A directory the journal cannot record is not made. One that is there already, which a name
// with a trailing backslash hides from Exists, is not recorded: it was not the install's.
bool MakeDirectoryRecorded(const char* path) {
  if (journal::Active()) {
    uint32_t attributes = files::ReadAttributes(path);
    bool there = attributes != files::kNoAttributes && (attributes & files::kDirectory) != 0;
    // Recorded by full path: the uninstall runs from another current directory.
    char full[kPath];
    const char* fields[] = {full};
    if (!there &&
        (!files::FullPathName(path, full, sizeof full) || !journal::Append("dir", fields, 1)))
      return false;
  }
  return files::MakeDirectory(path);
}

}  // namespace

int MakePath(const char* path, int fileMode) {
  PathParts parts;
  if (!SplitPath(path, &parts)) return -1;
  const char* directory = parts.directory;
  // The root (a drive's, a share's "\\server\share\", a long-path prefix's) and leading "." and
  // ".." components are never tested or created.
  size_t start = RootLength(directory);
  while (directory[start] == '.' || directory[start] == '\\') ++start;
  for (size_t i = start; directory[i]; ++i) {
    if (directory[i] != '\\') continue;
    char component[kPathPartSize];
    memcpy(component, directory, i);
    component[i] = '\0';
    char prefix[kPath];
    if (!JoinPath(prefix, kPath, parts.drive, component)) return -1;
    if (!Exists(prefix) && !MakeDirectoryRecorded(prefix)) return -1;
  }
  if (fileMode) return 0;
  if (Exists(path)) return 0;
  return MakeDirectoryRecorded(path) ? 0 : -1;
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
    if (entry.attributes & files::kReparsePoint) {
      // A link (a junction, a symbolic link, a mount point) goes as a link: what it leads to
      // was not named and is never entered.
      bool removed = (entry.attributes & files::kDirectory) ? files::RemoveEmptyDirectory(full)
                                                            : files::RemoveFile(full);
      if (!removed) failed = true;
    } else if (entry.attributes & files::kDirectory) {
      if (strcmp(entry.name, ".") == 0 || strcmp(entry.name, "..") == 0) continue;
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
  // Decided on the place the pattern names, as Windows resolves it: "C:\\x\\..\\*.*", "C:*.*" on
  // a drive whose current directory is its root and "\\\\?\\C:\\*" all name the root.
  char full[kPath];
  if (!files::FullPathName(pattern, full, sizeof full)) return true;
  for (const char* p = full + RootLength(full); *p; ++p)
    if (*p != '*' && *p != '?' && *p != '.') return false;
  return true;
}

int CommandCopyFiles(const char* sourcePattern, const char* destination, WindowHandle page) {
  return CopyFiles(sourcePattern, destination, page);
}

int CommandFileDelete(const char* pattern) {
  // Nothing that stays stops the section (nor does a failed expansion: the row says so).
  // An empty variable must not turn "%APP%\*.*" into the whole drive.
  if (NamesWholeDrive(pattern)) return 0;
  DeleteTree(pattern);
  return 0;
}
