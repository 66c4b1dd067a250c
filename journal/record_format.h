// One line of the install journal: "kind=field|field|...|CRC". Fields are escaped so that no
// field can hold a separator or a line break; the CRC-32 of the line before its last "|" tells
// a whole record from one cut short by a run killed while writing it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/tstring.h"

namespace journal {

// The first line of every journal: a file that does not begin with it is not ours.
#define TALLOW_JOURNAL_SIGNATURE \
  "; tallow uninstall script: it takes back what the install recorded below."
constexpr const char* kSignature = TALLOW_JOURNAL_SIGNATURE;
// The head of a new journal: the signature, how to run it, and the command that takes the
// records below it back.
extern const char kJournalHead[];
// The section that holds the records, and the command that takes them back.
constexpr const char* kChangesSection = "changes";
constexpr size_t kMaxFields = 8;

// Builds a whole record line, CRLF included.
TString FormatRecord(const char* kind, const char* const* fields, size_t count);

// A record read back: the kind and the unescaped fields.
struct Record {
  TString kind;
  size_t count = 0;
  // Field(i), or "" past the last field.
  const char* Field(size_t index) const {
    return index < count ? values.c_str() + start[index] : "";
  }

  TString values;  // the fields, each ending in a NUL
  uint32_t start[kMaxFields];
};

// The whole record lines of `text` from `offset` on, oldest first, in an array of new[] (null
// when there are none). A last line without its end is what a killed run leaves: never a record.
Record* ParseRecords(const char* text, size_t size, size_t offset, size_t* count);
// Whether a file's text begins with the journal's signature.
bool IsJournalText(const char* text, size_t size);

// Parses one line (without its line break). False for a torn or foreign line: no "=", a CRC
// that does not match, a bad escape, too many fields.
bool ParseRecord(const char* line, size_t length, Record* record);

// Numbers as records write them.
void FormatHex32(uint32_t value, char out[9]);
bool ParseHex32(const char* text, uint32_t* value);
void FormatDecimal(uint32_t value, char out[11]);
bool ParseDecimal(const char* text, uint32_t* value);
// Bytes as hex digit pairs, and back; false for an odd count or a non-hex digit.
TString HexBytes(const void* bytes, size_t size);
bool ParseHexBytes(const char* text, TString* bytes);

}  // namespace journal
