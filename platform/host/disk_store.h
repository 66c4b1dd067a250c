// The file store on the disk: every path is resolved by the sandbox's walk (sandbox.h) inside
// its mapped drive, and every call reaches its entry through the directory that holds it.
// Internal to the host platform.
#pragma once

#include "platform/host/file_store.h"

namespace host {
namespace internal {

class DiskStore final : public FileStore {
 public:
  FindObject* Find(const char* pattern) override;
  bool MakeDirectory(const char* path) override;
  bool RemoveFile(const char* path) override;
  bool RemoveDirectory(const char* path) override;
  uint32_t Attributes(const char* path) override;
  bool SetAttributes(const char* path, unsigned attributes) override;
  FileObject* OpenForReading(const char* path) override;
  FileObject* OpenForAppending(const char* path, bool createNew) override;
  files::CopyOutcome CopyTo(FileObject* source, const char* destination, bool overwrite,
                            files::CopySum* sum) override;
  bool CreateNewFile(const char* path) override;
  bool MakeTempFile(const char* directory, char* path) override;
  bool MoveReplacing(const char* from, const char* to) override;
  bool MoveNew(const char* from, const char* to) override;
  bool ReplaceFile(const char* path, const std::string& bytes) override;
  bool FindDirectory(const char* path, FullPath* full) override;
  bool FindFile(const char* path, std::string* fullPath) override;
  bool ReadHead(const char* path, size_t size, std::string* fullPath, std::string* head,
                uint64_t* fileSize) override;
  ProgramFile FindProgram(const char* path, std::string* hostPath) override;
  int OpenLz(const char* path, unsigned style) override;
  void ClosedLz(int) override {}
  // In profile_on_disk.cpp.
  std::shared_ptr<const IniDocument> ReadProfile(const char* file) override;
  bool WriteProfile(const char* file, const char* section, const char* key,
                    const char* value) override;
  void DriveMapped(char) override {}
  void Reset() override;
};

}  // namespace internal
}  // namespace host
