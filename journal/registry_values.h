// A registry value as the journal's "value" records hold it: its type in decimal and its data
// as hex digit pairs, read whole up to a cap.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/registry.h"

namespace journal {

// Values larger than this are not kept: their old content is "could not be read".
constexpr uint32_t kMaxRecordedValueSize = 16384;
// Room for a value as FormatValue writes it.
constexpr size_t kValueTextSize = 12 + 2 * kMaxRecordedValueSize;

enum class ValueRead { kMissing, kRead, kUnreadable };

// Writes "<type in decimal><separator><data as hex pairs>" at `out` (kValueTextSize bytes, size
// at most kMaxRecordedValueSize); returns where the hex data starts.
char* FormatValue(char* out, uint32_t type, const void* bytes, size_t size, char separator);

// Reads value `name` (empty: the unnamed value) of the open key into `out` as FormatValue
// writes it.
ValueRead ReadValue(reg::Key key, const char* name, char* out, char separator);

}  // namespace journal
