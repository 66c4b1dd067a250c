// A registry value as the journal's "value" records hold it: its type in decimal and its data
// as hex digit pairs, read whole up to a cap.
#pragma once

#include <stdint.h>

#include "platform/registry.h"
#include "platform/tstring.h"

namespace journal {

// Values larger than this are not kept: their old content is "could not be read".
constexpr uint32_t kMaxRecordedValueSize = 16384;

enum class ValueRead { kMissing, kRead, kUnreadable };

// Reads value `name` (empty: the unnamed value) of the open key.
ValueRead ReadRegistryValue(reg::Key key, const char* name, uint32_t* type, TString* hexData);

// The "old" field of a value record: "-" when there is no such value, "?" when it cannot be
// read or is too large, else "<type>:<hex data>".
TString ReadOldValue(reg::Key key, const char* name);

}  // namespace journal
