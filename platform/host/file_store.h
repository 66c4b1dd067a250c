// Where the host's file services keep the files of the mapped drives: on the disk, reached
// through the sandbox's walk (disk_store.h), or in the memory tree (memory_store.h). The store is
// chosen when the platform starts (UseMemoryFiles in host_platform.h, ResetPlatform) and then
// serves every service alike, so no service asks which one it is. Both give the disk's outcomes.
// Internal to the host platform.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/host/file_objects.h"
#include "platform/host/sandbox.h"

namespace host {

class IniDocument;
namespace internal {

// What a program's path names, for a launch.
enum class ProgramFile {
  kNone,        // nothing a program could be: missing, a directory, a link
  kFile,        // a file, which is only recorded
  kExecutable,  // a host executable on the disk, which may run
};

class FileStore {
 public:
  virtual ~FileStore() = default;

  // The file services of file_system.h.
  // The entries FindFirstEntry lists, sorted; null when the search cannot start.
  virtual FindObject* Find(const char* pattern) = 0;
  virtual bool MakeDirectory(const char* path) = 0;
  virtual bool RemoveFile(const char* path) = 0;
  virtual bool RemoveDirectory(const char* path) = 0;
  virtual uint32_t Attributes(const char* path) = 0;
  virtual bool SetAttributes(const char* path, unsigned attributes) = 0;
  virtual FileObject* OpenForReading(const char* path) = 0;
  // Null where the store keeps no open files (the memory store keeps whole ones).
  virtual FileObject* OpenForAppending(const char* path, bool createNew) = 0;
  virtual files::CopyOutcome CopyTo(FileObject* source, const char* destination, bool overwrite,
                                    files::CopySum* sum) = 0;
  virtual bool CreateNewFile(const char* path) = 0;
  virtual bool MakeTempFile(const char* directory, char* path) = 0;
  virtual bool MoveReplacing(const char* from, const char* to) = 0;
  virtual bool MoveNew(const char* from, const char* to) = 0;

  // A whole file's new bytes in place of the old, never over a directory or a read-only file
  // (a saved shortcut).
  virtual bool ReplaceFile(const char* path, const std::string& bytes) = 0;
  // The full path of an existing directory (the current directory); false for anything else.
  virtual bool FindDirectory(const char* path, FullPath* full) = 0;
  // The full path of an existing regular file (OpenFile); false for anything else.
  virtual bool FindFile(const char* path, std::string* fullPath) = 0;
  // The full path the path resolves to, and up to `size` first bytes of the regular file there
  // (none for anything else) with the file's whole size; false when the path reaches nothing.
  virtual bool ReadHead(const char* path, size_t size, std::string* fullPath, std::string* head,
                        uint64_t* fileSize) = 0;
  // What a program's path names; `hostPath` is set for an executable.
  virtual ProgramFile FindProgram(const char* path, std::string* hostPath) = 0;

  // The LZ expansion library's files (lz_expand.h): an LZ handle, or an lz:: error; Closed is
  // told of every handle that closes.
  virtual int OpenLz(const char* path, unsigned style) = 0;
  virtual void ClosedLz(int handle) = 0;

  // Profiles (profile.h), by the name a script gives (a bare name is in the Windows directory):
  // the parsed file, null when there is none to read; and a write with Windows' outcomes.
  virtual std::shared_ptr<const IniDocument> ReadProfile(const char* file) = 0;
  virtual bool WriteProfile(const char* file, const char* section, const char* key,
                            const char* value) = 0;

  // A drive letter was mapped anew (what was kept of the old drive goes) and everything is
  // forgotten at a reset.
  virtual void DriveMapped(char letter) = 0;
  virtual void Reset() = 0;
};

// The store chosen: the disk unless memory files are on.
FileStore& Files();
// Whether the memory store is the one chosen (the memory files' own test services ask).
bool MemoryStoreChosen();

}  // namespace internal
}  // namespace host
