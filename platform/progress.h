// Progress of a file copy, shown where the run can show it: on the page that is running the
// section, when its template holds the controls below, and in the host runner on a terminal.
// Anywhere else these calls do nothing.
#pragma once

#include <stdint.h>

#include "platform/handles.h"

namespace progress {

// The identifiers a page's template gives its progress bar (the common controls' progress
// class, "msctls_progress32") and the static control that names the file being copied.
constexpr int kBarId = 4001;
constexpr int kFileNameId = 4002;

// A copy begins in the context window `page`; true when something shows it (a page with the
// bar), which then needs the copy's total in bytes before its first file.
bool BeginCopy(WindowHandle page);
void SetTotal(uint64_t total);
// The copy moves on to a file: its name, without the directory, and its size as listed.
void NextFile(const char* name, uint64_t size);
// `bytes` more of the current file were written.
void Advance(uint32_t bytes);
// The copy is over; `completed`: every file was copied, and the bar ends full.
void EndCopy(bool completed);
// Before each entry a section runs: the host runner shows where a long run stands.
void Entry(const char* section, const char* key);

// The bar's range is a signed 32-bit number: it counts kibibytes, and one more, so that a copy of
// a few bytes still has a range to end full in.
inline uint32_t BarUnits(uint64_t bytes) {
  return static_cast<uint32_t>(bytes >> 10);
}

}  // namespace progress
