/*
 * Gives the packer its file access on POSIX systems: listing folders, reading whole files, working
 * out paths, and writing an output under a temporary name. A TemporaryFile is created beside its
 * final path, written through its stream, then committed, which closes it, sets its mode and
 * renames it. Until the commit succeeds, the destructor removes it, so a failed run leaves the
 * final path as it was.
 */
#include "pack/tool/tool_files.h"

#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace packtool {

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* problem) {
  DIR* dir = opendir(path.c_str());
  if (!dir) {
    *problem = "cannot read the folder " + path + ": " + strerror(errno);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    FolderEntry found;
    found.name = entry->d_name;
    struct stat info;
    // stat follows links; a dangling one is neither a file nor a folder.
    if (stat((path + "/" + found.name).c_str(), &info) == 0) {
      found.is_folder = S_ISDIR(info.st_mode);
      found.is_file = S_ISREG(info.st_mode);
      found.size = found.is_file ? uint64_t(info.st_size) : 0;
    }
    entries->push_back(found);
  }
  closedir(dir);
  return true;
}

FILE* OpenFile(const std::string& path, const char* mode) {
  return fopen(path.c_str(), mode);
}

// Appends to what bytes already holds, and after a read error leaves there the part that was read.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* problem) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) {
    *problem = "cannot open " + path + ": " + strerror(errno);
    return false;
  }
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes->append(chunk, got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  bool ok = !ferror(file);
  fclose(file);
  if (!ok) *problem = "cannot read " + path;
  return ok;
}

std::string ProgramFolder() {
  char self[4096];
  // readlink adds no NUL, so the string is built from the returned size.
  ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
  if (size <= 0) return "";
  return FolderOf(std::string(self, size_t(size)));
}

std::string FullFolderPath(const std::string& folder) {
  // Given null, realpath allocates the result, which must be freed here; it fails for a path that
  // does not exist.
  char* full = realpath(folder.c_str(), nullptr);
  if (!full) return "";
  std::string path = full;
  free(full);
  return path;
}

// "out/setup.exe" gives "out", "setup.exe" gives "." and "/setup.exe" gives "/".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

TemporaryFile::~TemporaryFile() {
  if (file_) fclose(file_);
  if (!committed_ && !path_.empty()) unlink(path_.c_str());
}

bool TemporaryFile::Create(const std::string& final_path, std::string* problem) {
  final_path_ = final_path;
  // In the final path's own folder, because rename cannot move a file to another file system.
  std::string pattern = FolderOf(final_path) + "/.tallow-pack-XXXXXX";
  int fd = mkstemp(&pattern[0]);
  if (fd < 0) {
    *problem = "cannot create a file in " + FolderOf(final_path) + ": " + strerror(errno);
    return false;
  }
  // mkstemp has put the real name in place of the X's. It is kept before fdopen, so that the
  // destructor removes the file if that fails.
  path_ = pattern;
  file_ = fdopen(fd, "w+b");
  if (!file_) {
    close(fd);
    *problem = "cannot write " + path_ + ": " + strerror(errno);
    return false;
  }
  return true;
}

bool TemporaryFile::Close(std::string* problem) {
  if (!file_) return true;
  // fflush hands the stream's buffer to the system and fsync sends it to the disk, before Commit
  // gives the file its final name.
  bool ok = !ferror(file_) && fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  int error = errno;
  // fclose stands first so that it runs even when an earlier step failed.
  ok = fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) *problem = "cannot write " + path_ + ": " + strerror(error ? error : EIO);
  return ok;
}

void TemporaryFile::RemoveNow() {
  if (file_) fclose(file_);
  file_ = nullptr;
  unlink(path_.c_str());
}

bool TemporaryFile::Commit(std::string* problem) {
  if (!Close(problem)) return false;
  // mkstemp makes the file readable by its owner alone; a setup.exe is for everyone.
  mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once.
  umask(mask);
  // With a umask of 022 this gives 0755.
  chmod(path_.c_str(), 0777 & ~mask);
  // Replaces an existing file in one step, so the final path never names a half-written one.
  if (rename(path_.c_str(), final_path_.c_str()) != 0) {
    *problem = "cannot write " + final_path_ + ": " + strerror(errno);
    return false;
  }
  // The temporary name is gone now, and the destructor must not unlink it.
  committed_ = true;
  return true;
}

}  // namespace packtool
