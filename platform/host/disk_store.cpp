// The file store on the disk. Each service resolves its path inside the mapped drive and
// reaches the entry through the directory that holds it (sandbox.h).
#include "platform/host/disk_store.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/checksum.h"
#include "platform/host/file_attributes.h"
#include "platform/host/file_replace.h"
#include "platform/host/lz_open.h"
#include "platform/host/name_pattern.h"
#include "platform/host/owned_dir.h"
#include "platform/host/owned_fd.h"
#include "platform/paths.h"
#include "platform/progress.h"

namespace host {
namespace internal {
namespace {

bool HasWildcards(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

// The size counts for regular files only; a directory is listed with 0, whatever st_size says.
// AddFound returns false for a name that does not fit, and the callers here ignore that, so such
// an entry is simply not listed.
bool AddEntry(FindObject* search, const char* name, const struct stat& info) {
  return AddFound(search, name, AttributesOf(info),
                  S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0);
}

void ListMatches(const Location& location, const std::string& pattern, FindObject* search) {
  // Opening "." gives the stream a descriptor of its own, so reading the entries and closing the
  // stream leave the one held by the location alone. If it cannot be opened, the search stays
  // empty rather than failing.
  OwnedDir dir = OpenDirectoryStream(
      OwnedFd(openat(location.directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!dir) return;
  // The root of a drive has no "." or ".." entries.
  bool root = location.fullPath().names.size() <= 1;
  while (const dirent* entry = readdir(dir.Get())) {
    bool dots = !strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..");
    if (dots && root) continue;
    if (!MatchesPattern(pattern, entry->d_name)) continue;
    struct stat info;
    // The status is asked relative to the open stream and without following links, so the link
    // test below sees the link itself. An entry deleted since readdir returned it fails here and
    // is skipped.
    if (fstatat(dirfd(dir.Get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      // A link to a directory is listed as Windows lists a junction, and is never entered: the
      // one thing done to it is removing the link itself. Only whether it leads to a directory
      // is asked of its target; other links are not listed.
      struct stat target;
      if (fstatat(dirfd(dir.Get()), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode))
        AddFound(search, entry->d_name, files::kDirectory | files::kReparsePoint, 0);
      // Links must not fall through to AddEntry, which would list a link to a file as a plain
      // entry.
      continue;
    }
    AddEntry(search, entry->d_name, info);
  }
  SortFound(search);
}

// Links count as missing for the callers of this test; those that must act on a link call
// location.Stat directly.
bool StatEntry(const Location& location, struct stat* info) {
  return location.Stat(info) && !S_ISLNK(info->st_mode);
}

// Only the owner's write bit decides: 0444 and 0464 are read-only, 0644 is not. Asking the system
// for access instead would depend on the user running the process.
bool IsReadOnly(const struct stat& info) {
  return !(info.st_mode & S_IWUSR);
}

// The two ends of a move: a source that exists (its status in `info`) and a target that names
// an entry, not a directory's "." form.
bool ResolveMove(const char* from, const char* to, Location* source, Location* target,
                 struct stat* info) {
  // The order matters: the target is resolved only once the source is known to exist, and `info`
  // may be used only after a true result. A source that is a link is refused by StatEntry.
  return Resolve(from, source) && StatEntry(*source, info) && Resolve(to, target) &&
         target->name() != ".";
}

}  // namespace

FindObject* DiskStore::Find(const char* pattern) {
  Location location;
  // FindFirstFileA finds nothing for a path that ends in a separator, a directory's included.
  if (!Resolve(pattern, &location) || location.name() == "." || location.directoryOnly())
    return nullptr;
  // From here on the result is never null: a search that matches nothing returns an object with no
  // entries, which a caller can tell from a path that could not be searched. The store keeps no
  // pointer to it.
  FindObject* search = new FindObject;
  if (HasWildcards(location.name())) {
    ListMatches(location, SearchPattern(location.fullPath()), search);
  } else {
    struct stat info;
    if (StatEntry(location, &info)) AddEntry(search, location.name().c_str(), info);
  }
  return search;
}

bool DiskStore::MakeDirectory(const char* path) {
  Location location;
  if (!Resolve(path, &location) || location.name() == ".") return false;
  // mkdirat itself fails when the name is taken, so no check comes first. The process umask
  // narrows 0777.
  return mkdirat(location.directory(), location.name().c_str(), 0777) == 0;
}

bool DiskStore::RemoveFile(const char* path) {
  Location location;
  struct stat info;
  if (!Resolve(path, &location) || !location.Stat(&info)) return false;
  // Windows refuses to delete a read-only file or a directory this way.
  if (S_ISDIR(info.st_mode) || IsReadOnly(info)) return false;
  if (unlinkat(location.directory(), location.name().c_str(), 0) != 0) return false;
  // The status was read before the unlink because the entry is keyed by device and inode, which
  // can no longer be asked for by name. A later file given the same inode would otherwise start
  // out hidden or system.
  ForgetAttributes(info);
  return true;
}

bool DiskStore::RemoveDirectory(const char* path) {
  Location location;
  struct stat info;
  if (!Resolve(path, &location) || location.name() == "." || !location.Stat(&info)) return false;
  // A link goes as a link, as RemoveDirectoryA removes a junction and leaves what it leads to.
  if (S_ISLNK(info.st_mode)) return unlinkat(location.directory(), location.name().c_str(), 0) == 0;
  if (!S_ISDIR(info.st_mode)) return false;
  // With AT_REMOVEDIR the system refuses a directory that still has entries, so nothing below it
  // is ever removed.
  if (unlinkat(location.directory(), location.name().c_str(), AT_REMOVEDIR) != 0) return false;
  ForgetAttributes(info);
  return true;
}

uint32_t DiskStore::Attributes(const char* path) {
  Location location;
  struct stat info;
  if (!Resolve(path, &location) || !StatEntry(location, &info)) return files::kNoAttributes;
  return AttributesOf(info);
}

bool DiskStore::SetAttributes(const char* path, unsigned attributes) {
  Location location;
  struct stat info;
  // Links are refused because fchmodat, called with no flags, would change the file they lead to.
  if (!Resolve(path, &location) || !location.Stat(&info) || S_ISLNK(info.st_mode)) return false;
  mode_t mode = info.st_mode & 07777;
  // Setting read-only takes the write bit from everyone, clearing it gives it back to the owner
  // alone: 0666 becomes 0444, and then 0644, not 0666.
  mode = (attributes & files::kReadOnly) ? (mode & ~0222) : (mode | 0200);
  if (fchmodat(location.directory(), location.name().c_str(), mode, 0) != 0) return false;
  // `info` predates the mode change, but only its device and inode are used here, and those stay
  // the same. This comes after fchmodat so that a failure leaves the kept bits unchanged.
  SetHiddenAndSystem(info, attributes);
  return true;
}

FileObject* DiskStore::OpenForReading(const char* path) {
  Location location;
  struct stat info;
  // The directory test is needed because the host lets a directory be opened with O_RDONLY.
  if (!Resolve(path, &location) || !StatEntry(location, &info) || S_ISDIR(info.st_mode))
    return nullptr;
  OwnedFd fd(location.Open(O_RDONLY));
  if (!fd) return nullptr;
  FileObject* file = new FileObject;
  file->fd = std::move(fd);
  return file;
}

FileObject* DiskStore::OpenForAppending(const char* path, bool createNew) {
  Location location;
  if (!Resolve(path, &location) || location.directoryOnly() || location.name() == ".")
    return nullptr;
  struct stat info;
  // An existing file is required unless `createNew` is set. For a new one O_EXCL does the check as
  // part of the open, so a taken name, even a link, makes it fail.
  if (!createNew && (!StatEntry(location, &info) || !S_ISREG(info.st_mode))) return nullptr;
  OwnedFd fd(location.Open(O_RDWR | (createNew ? O_CREAT | O_EXCL : 0), 0666));
  if (!fd) return nullptr;
  FileObject* file = new FileObject;
  file->fd = std::move(fd);
  return file;
}

files::CopyOutcome DiskStore::CopyTo(FileObject* source, const char* destination, bool overwrite,
                                     files::CopySum* sum) {
  using files::CopyOutcome;
  Location to;
  if (!Resolve(destination, &to) || to.name() == ".") return CopyOutcome::kDestinationRefused;
  struct stat existing;
  bool exists = to.Stat(&existing);
  // This test comes before the next one, so without `overwrite` even a directory or a read-only
  // file is reported as existing, not as refused.
  if (exists && !overwrite) return CopyOutcome::kDestinationExists;
  // Windows will not write over a read-only file or a directory; the host's root would.
  if (exists && (S_ISDIR(existing.st_mode) || S_ISLNK(existing.st_mode) || IsReadOnly(existing)))
    return CopyOutcome::kDestinationRefused;
  // Without `overwrite`, O_EXCL catches a file that appeared after the check above, and errno then
  // tells that case from other failures.
  OwnedFd out(to.Open(O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_EXCL), 0666));
  if (!out)
    return errno == EEXIST ? CopyOutcome::kDestinationExists : CopyOutcome::kDestinationRefused;
  CopyOutcome outcome = CopyOutcome::kCopied;
  // The static buffer keeps 256 KiB off the stack; it is shared by all calls, so two copies must
  // not run at once.
  static char buffer[256 * 1024];
  for (;;) {
    long got = files::ReadBytes(source, buffer, sizeof buffer);
    if (got < 0) outcome = CopyOutcome::kFailed;
    if (got <= 0) break;
    // The sum continues from the values the caller passes in, so they must be set beforehand. A
    // block is counted before it is written, so the sum means the whole copy only when the outcome
    // is kCopied.
    if (sum) {
      sum->size += static_cast<uint32_t>(got);
      sum->crc = sys::Crc32(sum->crc, buffer, static_cast<size_t>(got));
    }
    // A write may take only part of the block: if 600 of 1000 bytes go out, the next round writes
    // 400 from offset 600.
    for (long done = 0; done < got && outcome == CopyOutcome::kCopied;) {
      ssize_t put = write(out.Get(), buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0)
        outcome = CopyOutcome::kFailed;
      else
        done += put;
    }
    // Progress advances only by blocks that were written in full.
    if (outcome != CopyOutcome::kCopied) break;
    progress::Advance(static_cast<uint32_t>(got));
  }
  // A write the system kept back can still fail at the close.
  if (close(out.Release()) != 0) outcome = CopyOutcome::kFailed;
  return outcome;
}

bool DiskStore::CreateNewFile(const char* path) {
  Location location;
  if (!Resolve(path, &location) || location.directoryOnly() || location.name() == ".") return false;
  OwnedFd file(location.Open(O_WRONLY | O_CREAT | O_EXCL, 0666));
  return static_cast<bool>(file);
}

bool DiskStore::MakeTempFile(const char* directory, char* path) {
  Location location;
  if (!Resolve(directory, &location)) return false;
  OwnedFd folder(location.Open(O_RDONLY | O_DIRECTORY));
  if (!folder) return false;
  // As GetTempFileNameA: the prefix, up to four hex digits of a number, ".tmp".
  static unsigned counter = 0;
  bool made = false;
  for (int attempt = 0; attempt < 0x10000 && !made; ++attempt) {
    // Runs from 1 to 0xFFFF and then back to 1, never 0. The number carries over between calls, so
    // a new call does not retry the names just used, and the loop's 0x10000 attempts cover every
    // number.
    counter = (counter % 0xFFFF) + 1;
    char name[16];
    snprintf(name, sizeof name, "tlw%X.tmp", counter);
    OwnedFd file(
        openat(folder.Get(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) {
      if (errno == EEXIST) continue;
      break;
    }
    size_t length = strlen(directory);
    bool separator = length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/');
    std::string full = std::string(directory) + (separator ? "" : "\\") + name;
    // The path and its terminating null must fit in sys::kMaxPath characters, the room the
    // caller's buffer needs. A file whose name cannot be returned is removed again.
    if (full.size() >= sys::kMaxPath) {
      unlinkat(folder.Get(), name, 0);
      break;
    }
    memcpy(path, full.c_str(), full.size() + 1);
    made = true;
  }
  return made;
}

bool DiskStore::MoveReplacing(const char* from, const char* to) {
  Location source;
  Location target;
  struct stat info;
  if (!ResolveMove(from, to, &source, &target, &info)) return false;
  struct stat existing;
  if (target.Stat(&existing) &&
      (S_ISDIR(existing.st_mode) || IsReadOnly(existing) || S_ISLNK(existing.st_mode)))
    return false;
  bool replaced = target.Stat(&existing);
  if (renameat(source.directory(), source.name().c_str(), target.directory(),
               target.name().c_str()) != 0)
    return false;
  // The replaced file's identity may be reused, so its kept bits go. Those of the moved file stay
  // valid, since a rename keeps its inode.
  if (replaced) ForgetAttributes(existing);
  return true;
}

bool DiskStore::MoveNew(const char* from, const char* to) {
  Location source;
  Location target;
  struct stat info;
  if (!ResolveMove(from, to, &source, &target, &info)) return false;
  // A hard link fails when the name is taken, where a rename would replace it.
  if (S_ISDIR(info.st_mode)) {
    // Directories cannot be hard-linked, so they are renamed; the check is needed because a rename
    // would replace an empty directory.
    struct stat existing;
    if (target.Stat(&existing)) return false;
    return renameat(source.directory(), source.name().c_str(), target.directory(),
                    target.name().c_str()) == 0;
  }
  if (linkat(source.directory(), source.name().c_str(), target.directory(), target.name().c_str(),
             0) != 0)
    return false;
  unlinkat(source.directory(), source.name().c_str(), 0);
  return true;
}

bool DiskStore::ReplaceFile(const char* path, const std::string& bytes) {
  Location location;
  // The qualifier is required: unqualified, the name would find this member instead of the free
  // function.
  return Resolve(path, &location) && internal::ReplaceFile(location, bytes);
}

bool DiskStore::FindDirectory(const char* path, FullPath* full) {
  Location location;
  struct stat info;
  if (!Resolve(path, &location) || !location.Stat(&info) || !S_ISDIR(info.st_mode)) return false;
  *full = location.fullPath();
  return true;
}

bool DiskStore::FindFile(const char* path, std::string* fullPath) {
  Location location;
  struct stat info;
  if (!Resolve(path, &location) || location.directoryOnly() || !location.Stat(&info) ||
      S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode)) {
    return false;
  }
  *fullPath = location.fullPath().Text();
  return true;
}

bool DiskStore::ReadHead(const char* path, size_t size, std::string* fullPath, std::string* head,
                         uint64_t* fileSize) {
  head->clear();
  *fileSize = 0;
  Location location;
  // False means only that the path does not resolve. A missing file, a directory or a FIFO still
  // gives true and the full path, with an empty head and size 0.
  if (!Resolve(path, &location)) return false;
  *fullPath = location.fullPath().Text();
  if (location.directoryOnly()) return true;
  // Non-blocking, so that a FIFO in the file's place cannot hang the caller.
  OwnedFd fd(location.Open(O_RDONLY | O_NONBLOCK));
  if (!fd) return true;
  struct stat info;
  // Asking the open descriptor, not the path, makes sure the file tested is the one read.
  if (fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
    // Sized for the most that can come, then cut to what did: with `size` 512 and a 100-byte file,
    // the reads return 100 and 0, and the head ends at 100 bytes.
    head->resize(size);
    size_t done = 0;
    while (done < size) {
      ssize_t got = read(fd.Get(), &(*head)[done], size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    head->resize(done);
    *fileSize = static_cast<uint64_t>(info.st_size);
  }
  return true;
}

ProgramFile DiskStore::FindProgram(const char* path, std::string* hostPath) {
  Location program;
  struct stat info;
  if (!Resolve(path, &program) || program.directoryOnly() || !program.Stat(&info) ||
      !S_ISREG(info.st_mode))
    return ProgramFile::kNone;
  // Lack of execute permission is not an error: the file is reported as kFile and `hostPath` is
  // left unset.
  if (faccessat(program.directory(), program.name().c_str(), X_OK, 0) != 0)
    return ProgramFile::kFile;
  *hostPath = program.hostPath();
  return ProgramFile::kExecutable;
}

int DiskStore::OpenLz(const char* path, unsigned style) {
  Location location;
  if (!Resolve(path, &location) || location.name() == ".") return lz::kErrorBadInHandle;
  OwnedFd fd;
  if (style == lzx::kOpenRead) {
    fd.Reset(location.Open(O_RDONLY));
  } else if (style == lzx::kOpenCreate) {
    // Windows will not open a read-only file for writing; the host's root would.
    struct stat info;
    // This must come before the open, whose O_TRUNC would already have emptied the file.
    if (location.Stat(&info) && !(info.st_mode & S_IWUSR)) return lz::kErrorBadInHandle;
    fd.Reset(location.Open(O_WRONLY | O_CREAT | O_TRUNC, 0666));
  } else {
    return lz::kErrorBadValue;
  }
  // A failed open is not handled above; the empty descriptor is passed on, and AdoptDescriptor's
  // result is the answer either way.
  return lz::AdoptDescriptor(std::move(fd), style);
}

}  // namespace internal
}  // namespace host
