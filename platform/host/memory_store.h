// The file store in memory: the mapped drives as a tree (memory_tree.h) that takes each directory
// and file from the disk the first time it is reached and from then on changes only in memory.
// Programs are only recorded. Internal to the host platform.
#pragma once

#include "platform/host/file_store.h"

namespace host {
namespace internal {

class MemoryStore final : public FileStore {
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
  void ClosedLz(int handle) override;
  // In memory_files.cpp.
  std::shared_ptr<const IniDocument> ReadProfile(const char* file) override;
  bool WriteProfile(const char* file, const char* section, const char* key,
                    const char* value) override;
  void DriveMapped(char letter) override;
  void Reset() override;

 private:
  files::CopyOutcome Copy(FileObject* source, const char* destination, bool overwrite,
                          files::CopySum* sum);
};

}  // namespace internal
}  // namespace host
