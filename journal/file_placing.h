// Putting a finished file in place while the journal is on. The file is first written into a
// temporary file in a scratch directory of tallow's own beside its destination (its name random,
// the directory recorded before it exists), then renamed into place once the journal holds its
// size and checksum. A run killed
// at any point therefore leaves either the old file or the complete new one at the destination,
// and a journal that names every byte it wrote. A file that was there goes aside as a backup
// until the run ends, so that a failed run can put it back.
#pragma once

#include <stdint.h>

#include "platform/file_system.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/tstring.h"

namespace journal {

// Appends the rest of an open file, from its position on, to `text`; false when a read fails.
bool ReadToEnd(FileHandle file, TString* text);

// Removes the scratch directory of the last destination directory, once its files are in place
// (the end of a run, or files going elsewhere).
void EndScratch();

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
  // The temporary's name turned out to be taken: what is there is left alone.
  void Forget() { temporary_[0] = '\0'; }

  enum class Outcome {
    kPlaced,
    kRefused,  // the destination cannot be written over (read-only, a directory, in use)
    kFailed,   // the temporary could not be read back, or the journal not written
  };
  // The temporary is complete: records it and renames it to the destination given to Begin.
  // `written`: its size and checksum when the writer summed them, else it is read back.
  Outcome Finish(const files::CopySum* written = nullptr);

 private:
  char destination_[sys::kMaxPath] = "";
  char temporary_[sys::kMaxPath] = "";
};

}  // namespace journal
