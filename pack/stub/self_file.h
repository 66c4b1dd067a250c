// setup.exe reading itself: its own file, held open so that nobody can change it between the
// check and the unpacking, the check of its digest, and the command block.
#pragma once

#include <stdint.h>
#include <windows.h>

namespace stub {

// What the checked command block and trailer say.
struct Payload {
  uint32_t cabinet_offset = 0;
  uint32_t cabinet_size = 0;
  // The installer's name inside the medium and the arguments put before setup.exe's own, from
  // UTF-8. Heap blocks the payload keeps for the life of the process.
  wchar_t* installer = nullptr;
  wchar_t* arguments = nullptr;
};

class SelfFile {
 public:
  SelfFile() = default;
  ~SelfFile();
  SelfFile(const SelfFile&) = delete;
  SelfFile& operator=(const SelfFile&) = delete;

  // Opens the program's own file for reading, denying writes to everyone else for as long as
  // this lives. False when it cannot.
  bool Open();
  // Reads exactly `size` bytes at `offset`; false on a short read or an error.
  bool Read(uint64_t offset, void* to, uint32_t size) const;
  uint64_t size() const { return size_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  uint64_t size_ = 0;
};

// Finds the trailer, sums the whole file as the packer did and compares the digest, then reads
// the command block. False, with nothing filled in that may be used, when the file is damaged,
// cut short or not a setup.exe at all.
bool CheckPayload(const SelfFile& file, Payload* payload);

}  // namespace stub
