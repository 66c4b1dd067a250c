#include "journal/registry_values.h"

#include "journal/record_format.h"

namespace journal {
namespace {

// Static, so that the installer's frames stay small (one run, one thread).
unsigned char g_valueData[kMaxRecordedValueSize];

}  // namespace

ValueRead ReadRegistryValue(reg::Key key, const char* name, uint32_t* type, TString* hexData) {
  uint32_t size = sizeof g_valueData;
  long result = reg::QueryValue(key, name, type, g_valueData, &size);
  if (result == reg::kFileNotFound) return ValueRead::kMissing;
  if (result != reg::kSuccess || size > sizeof g_valueData) return ValueRead::kUnreadable;
  *hexData = HexBytes(g_valueData, size);
  return ValueRead::kRead;
}

TString ReadOldValue(reg::Key key, const char* name) {
  uint32_t type = 0;
  TString data;
  switch (ReadRegistryValue(key, name, &type, &data)) {
    case ValueRead::kMissing:
      return TString("-");
    case ValueRead::kUnreadable:
      return TString("?");
    case ValueRead::kRead:
      break;
  }
  char digits[11];
  FormatDecimal(type, digits);
  TString old(digits);
  old.append(':');
  old.append(data);
  return old;
}

}  // namespace journal
