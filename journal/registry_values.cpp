/*
 * Turns registry values into text for journal records and for undo to compare: ReadValue queries
 * the data into the shared static buffer, then FormatValue spells it into the caller's.
 */
#include "journal/registry_values.h"

#include "journal/record_format.h"

namespace journal {
namespace {

// Static, so that the installer's frames stay small (one run, one thread).
unsigned char g_valueData[kMaxRecordedValueSize];

}  // namespace

char* FormatValue(char* out, uint32_t type, const void* bytes, size_t size, char separator) {
  FormatDecimal(type, out);
  while (*out) ++out;
  *out++ = separator;
  // With a NUL separator `out` holds two strings: a DWORD of 1 gives "4", then "01000000".
  char* hex = out;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    *out++ = "0123456789ABCDEF"[p[i] >> 4];
    *out++ = "0123456789ABCDEF"[p[i] & 15];
  }
  *out = '\0';
  return hex;
}

ValueRead ReadValue(reg::Key key, const char* name, char* out, char separator) {
  uint32_t type = 0;
  uint32_t size = sizeof g_valueData;
  long result = reg::QueryValue(key, name, &type, g_valueData, &size);
  if (result == reg::kFileNotFound) return ValueRead::kMissing;
  // Data past the cap must not reach FormatValue, since `out` has no room for it.
  if (result != reg::kSuccess || size > sizeof g_valueData) return ValueRead::kUnreadable;
  FormatValue(out, type, g_valueData, size, separator);
  return ValueRead::kRead;
}

}  // namespace journal
