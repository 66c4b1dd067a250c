// The host's stand-in for the LZ expansion library (LZOpenFileA, LZCopy, LZClose) on host
// paths: the same calling order, the same handle and result conventions, its own SZDD reader.
//
// A source opened for reading whose first bytes are the SZDD signature is expanded by Copy;
// any other source is copied byte for byte. Where the library under Wine lets damage through
// (it ignores the stated length and expands whatever the stream holds), this one refuses: a
// compressed source must expand to exactly the length its header states.
#pragma once

#include <stdint.h>

#include "platform/host/owned_fd.h"

namespace lz {

// LZERROR_* results: every failure is one of these negative values.
constexpr int kErrorBadInHandle = -1;
constexpr int kErrorBadOutHandle = -2;
constexpr int kErrorRead = -3;
constexpr int kErrorWrite = -4;
constexpr int kErrorGlobalAlloc = -5;
constexpr int kErrorGlobLock = -6;
constexpr int kErrorBadValue = -7;
constexpr int kErrorUnknownAlg = -8;

// OpenFile styles (OF_READ, OF_CREATE).
constexpr unsigned kOfRead = 0x0000;
constexpr unsigned kOfCreate = 0x1000;

// Handles open at once, of any kind; compressed sources among them, as in the library.
constexpr int kMaxOpenFiles = 32;
constexpr int kMaxCompressedFiles = 16;

// kOfRead opens a source and reads its header: kErrorBadInHandle when the file cannot be
// opened, kErrorRead for a header cut short or an expanded length over 2 GiB - 1,
// kErrorUnknownAlg for a mode other than 'A'. kOfCreate creates or truncates a destination:
// kErrorBadInHandle when it cannot. kErrorGlobalAlloc when too many handles are open,
// kErrorBadValue for any other style. Otherwise a handle of 0 or more.
int OpenFile(const char* hostPath, unsigned style);
// OpenFile on a descriptor the caller opened (for reading, or for writing and truncated), for
// paths the caller resolves itself. The descriptor is the handle's from then on, also when the
// result is a failure (it is then closed).
int AdoptDescriptor(host::internal::OwnedFd fd, unsigned style);

// Copies the source to the destination, expanding a compressed source, and returns the number
// of bytes written. kErrorBadInHandle / kErrorBadOutHandle for a handle that is not an open
// source / destination, kErrorRead when the source cannot be read or is damaged (its stream
// does not expand to the stated length) or when the count would pass 2 GiB - 1, kErrorWrite
// when the destination refuses bytes, kErrorGlobalAlloc when no buffers can be had. A source
// is read once: a second Copy from it writes nothing and returns 0.
int32_t Copy(int source, int dest);

// Closes either kind of handle; an unknown handle is ignored.
void Close(int handle);

}  // namespace lz
