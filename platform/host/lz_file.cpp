/*
 * Keeps one global table of open files, whose indexes are the handles, and copies a source into a
 * destination either as it stands or expanded. OpenFile passes its descriptor to AdoptDescriptor,
 * which takes a free slot and, for a source, lets the header decide the kind of copy. Copy picks
 * its loop by that kind, and Close frees the slot for a later open. The table has no lock, so
 * calls must not overlap.
 */
#include "platform/host/lz_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <utility>

#include "platform/host/szdd_reader.h"

namespace lz {
namespace {

// Bytes read or written per system call.
constexpr size_t kIoBlock = 256 * 1024;

enum class Kind { kFree, kPlainSource, kCompressedSource, kDestination };

using host::internal::OwnedFd;

struct Slot {
  Kind kind = Kind::kFree;
  OwnedFd fd;
  uint32_t expandedLength = 0;
  bool copied = false;  // a source is read once
};

Slot gSlots[kMaxOpenFiles];

Slot* SlotOf(int handle) {
  if (handle < 0 || handle >= kMaxOpenFiles || gSlots[handle].kind == Kind::kFree) return nullptr;
  return &gSlots[handle];
}

// The lowest free index is not reserved: the slot stays kFree until the caller stores into it, so
// a failed open has nothing to undo.
int FreeSlot() {
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (gSlots[i].kind == Kind::kFree) return i;
  }
  return -1;
}

int CompressedCount() {
  int count = 0;
  for (const Slot& slot : gSlots) count += slot.kind == Kind::kCompressedSource;
  return count;
}

// Reads until `size` bytes or the end of the file; -1 on a read error.
ssize_t ReadUpTo(int fd, uint8_t* buffer, size_t size) {
  // A read may return fewer bytes than asked, so the loop goes on until the buffer is full; a
  // result of 0 then means the end of the file.
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, buffer + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, since the loop would make no progress.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteToFd(void* context, const uint8_t* data, size_t size) {
  return WriteAll(*static_cast<int*>(context), data, size);
}

int OpenSource(int slot, OwnedFd fd) {
  uint8_t header[szdd::kHeaderSize];
  ssize_t got = ReadUpTo(fd.Get(), header, sizeof header);
  if (got < 0) return kErrorBadInHandle;  // a directory opens but cannot be read
  uint32_t expandedLength = 0;
  int result = slot;
  Kind kind = Kind::kPlainSource;
  switch (szdd::ReadHeader(header, static_cast<size_t>(got), &expandedLength)) {
    case szdd::HeaderKind::kPlain:
      // The header check has consumed the first bytes, which belong to a plain source's content. A
      // compressed source stays just past its header, where the expander starts.
      if (lseek(fd.Get(), 0, SEEK_SET) != 0) result = kErrorBadInHandle;
      break;
    case szdd::HeaderKind::kCompressed:
      kind = Kind::kCompressedSource;
      if (CompressedCount() >= kMaxCompressedFiles) result = kErrorGlobalAlloc;
      break;
    case szdd::HeaderKind::kUnknownMode:
      result = kErrorUnknownAlg;
      break;
    case szdd::HeaderKind::kTruncated:
    case szdd::HeaderKind::kTooLarge:
      result = kErrorRead;
      break;
  }
  if (result < 0) return result;
  gSlots[slot] = Slot{kind, std::move(fd), expandedLength, false};
  return slot;
}

int32_t CopyPlain(int from, int to) {
  uint8_t* buffer = static_cast<uint8_t*>(malloc(kIoBlock));
  if (!buffer) return kErrorGlobalAlloc;
  int64_t total = 0;
  int32_t result = 0;
  for (;;) {
    ssize_t got = ReadUpTo(from, buffer, kIoBlock);
    // Checked before the write and in 64 bits, so the total fits the result. After 8191 full
    // blocks (2147221504 bytes) another full one would reach 2147483648, one over the limit: it
    // fails with the earlier blocks already written.
    if (got < 0 || total + got > szdd::kMaxExpandedLength) {
      result = kErrorRead;
      break;
    }
    if (got == 0) {
      result = static_cast<int32_t>(total);
      break;
    }
    if (!WriteAll(to, buffer, static_cast<size_t>(got))) {
      result = kErrorWrite;
      break;
    }
    total += got;
  }
  free(buffer);
  return result;
}

int32_t CopyCompressed(int from, int to, uint32_t expandedLength) {
  szdd::Expander expander(expandedLength, WriteToFd, &to);
  if (expander.status() == szdd::Status::kNoMemory) return kErrorGlobalAlloc;
  // Room for a block and the few bytes of an unfinished group kept from the one before.
  uint8_t* input = static_cast<uint8_t*>(malloc(kIoBlock + szdd::kMaxGroupInput));
  if (!input) return kErrorGlobalAlloc;
  size_t kept = 0;
  bool readFailed = false;
  while (expander.status() == szdd::Status::kOk) {
    ssize_t got = ReadUpTo(from, input + kept, kIoBlock);
    if (got < 0) {
      readFailed = true;
      break;
    }
    size_t size = kept + static_cast<size_t>(got);
    bool last = got == 0;
    size_t used = expander.Feed(input, size, last);
    if (last) break;
    // The unused tail moves to the front and the next read lands behind it: with 262140 of 262144
    // bytes used, 4 are kept and the next Feed gets up to 262148.
    kept = size - used;
    for (size_t i = 0; i < kept; ++i) input[i] = input[used + i];
  }
  free(input);
  if (readFailed) return kErrorRead;
  switch (expander.Finish()) {
    case szdd::Status::kOk:
      return static_cast<int32_t>(expandedLength);
    case szdd::Status::kWriteFailed:
      return kErrorWrite;
    case szdd::Status::kNoMemory:
      return kErrorGlobalAlloc;
    case szdd::Status::kDamaged:
      break;
  }
  return kErrorRead;
}

}  // namespace

int OpenFile(const char* hostPath, unsigned style) {
  // Tested before the open, because any style but kOfRead would get the flags that truncate the
  // file.
  if (style != kOfRead && style != kOfCreate) return kErrorBadValue;
  int flags = style == kOfRead ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
  return AdoptDescriptor(OwnedFd(open(hostPath, flags | O_CLOEXEC, 0666)), style);
}

int AdoptDescriptor(OwnedFd fd, unsigned style) {
  if (!fd) return kErrorBadInHandle;
  int slot = style == kOfRead || style == kOfCreate ? FreeSlot() : -1;
  if (slot < 0) return style == kOfRead || style == kOfCreate ? kErrorGlobalAlloc : kErrorBadValue;
  if (style == kOfRead) return OpenSource(slot, std::move(fd));
  gSlots[slot] = Slot{Kind::kDestination, std::move(fd), 0, false};
  return slot;
}

int32_t Copy(int source, int dest) {
  Slot* from = SlotOf(source);
  if (!from || from->kind == Kind::kDestination) return kErrorBadInHandle;
  Slot* to = SlotOf(dest);
  if (!to || to->kind != Kind::kDestination) return kErrorBadOutHandle;
  if (from->copied) return 0;
  // Set before copying, so a failed copy uses the source up as well. A destination has no such
  // mark: a second source is written after the first.
  from->copied = true;
  if (from->kind == Kind::kPlainSource) return CopyPlain(from->fd.Get(), to->fd.Get());
  return CopyCompressed(from->fd.Get(), to->fd.Get(), from->expandedLength);
}

void Close(int handle) {
  Slot* slot = SlotOf(handle);
  if (slot) *slot = Slot{};
}

}  // namespace lz
