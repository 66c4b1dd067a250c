// Putting a finished file in place while the journal is on. The file is first written into a
// temporary file of tallow's own beside its destination (its name random, recorded before it
// exists), then renamed into place once the journal holds its size and checksum. A run killed
// at any point therefore leaves either the old file or the complete new one at the destination,
// and a journal that names every byte it wrote. A file that was there goes aside as a backup
// until the run ends, so that a failed run can put it back.
#pragma once

#include <stdint.h>

#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/tstring.h"

namespace journal {

// Appends the rest of an open file, from its position on, to `text`; false when a read fails.
bool ReadToEnd(FileHandle file, TString* text);

// The size and CRC-32 of a file's content; false when it cannot be read.
bool FileChecksum(const char* path, uint32_t* size, uint32_t* crc);

class Placement {
 public:
  Placement() = default;
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;
  // An unfinished temporary file is removed.
  ~Placement();

  // Records and creates an empty temporary file in the directory that will hold `destination`.
  // False when the record or the file could not be made.
  bool Begin(const char* destination);
  const char* Temporary() const { return temporary_; }

  enum class Outcome {
    kPlaced,
    kRefused,  // the destination cannot be written over (read-only, a directory, in use)
    kFailed,   // the temporary could not be read back, or the journal not written
  };
  // The temporary is complete: records it and renames it to the destination given to Begin.
  Outcome Finish();

 private:
  char destination_[sys::kMaxPath] = "";
  char temporary_[sys::kMaxPath] = "";
};

}  // namespace journal
