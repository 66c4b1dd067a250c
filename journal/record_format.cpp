#include "journal/record_format.h"

#include <string.h>

#include "platform/checksum.h"

namespace journal {

namespace {

constexpr char kSeparator = '|';
constexpr const char* kHexDigits = "0123456789ABCDEF";

bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '%' || c == kSeparator;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendEscaped(TString* line, const char* text) {
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (!NeedsEscape(*c)) {
      line->append(static_cast<char>(*c));
      continue;
    }
    char escape[3] = {'%', kHexDigits[*c >> 4], kHexDigits[*c & 15]};
    line->append(escape, 3);
  }
}

// Appends the field with its NUL.
bool Unescape(const char* text, size_t length, TString* out) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '%') {
      out->append(text[i]);
      continue;
    }
    if (i + 2 >= length) return false;
    int high = HexValue(text[i + 1]);
    int low = HexValue(text[i + 2]);
    // A NUL would end the field early wherever it is used.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
    out->append(static_cast<char>(high * 16 + low));
    i += 2;
  }
  out->append('\0');
  return true;
}

}  // namespace

void FormatHex32(uint32_t value, char out[9]) {
  for (int i = 7; i >= 0; --i) {
    out[i] = kHexDigits[value & 15];
    value >>= 4;
  }
  out[8] = '\0';
}

bool ParseHex32(const char* text, uint32_t* value) {
  uint32_t result = 0;
  size_t i = 0;
  for (; text[i]; ++i) {
    int digit = HexValue(text[i]);
    if (digit < 0 || i >= 8) return false;
    result = result * 16 + static_cast<uint32_t>(digit);
  }
  if (i == 0) return false;
  *value = result;
  return true;
}

void FormatDecimal(uint32_t value, char out[11]) {
  char reversed[10];
  size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  for (size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  out[count] = '\0';
}

bool ParseDecimal(const char* text, uint32_t* value) {
  uint64_t result = 0;
  size_t i = 0;
  for (; text[i]; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + static_cast<uint64_t>(text[i] - '0');
    if (result > 0xFFFFFFFFu) return false;
  }
  if (i == 0) return false;
  *value = static_cast<uint32_t>(result);
  return true;
}

TString HexBytes(const void* bytes, size_t size) {
  TString text;
  text.reserve(size * 2);
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    char pair[2] = {kHexDigits[p[i] >> 4], kHexDigits[p[i] & 15]};
    text.append(pair, 2);
  }
  return text;
}

bool ParseHexBytes(const char* text, TString* bytes) {
  size_t length = strlen(text);
  if (length % 2) return false;
  bytes->clear();
  bytes->reserve(length / 2);
  for (size_t i = 0; i < length; i += 2) {
    int high = HexValue(text[i]);
    int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->append(static_cast<char>(high * 16 + low));
  }
  return true;
}

Record* ParseRecords(const char* text, size_t size, size_t offset, size_t* count) {
  size_t lines = 0;
  for (size_t i = offset; i < size; ++i)
    if (text[i] == '\n') ++lines;
  *count = 0;
  if (lines == 0) return nullptr;
  Record* records = new Record[lines];
  for (size_t i = offset, start = offset; i < size; ++i) {
    if (text[i] != '\n') continue;
    if (ParseRecord(text + start, i - start, &records[*count])) ++*count;
    start = i + 1;
  }
  return records;
}

const char kJournalHead[] = TALLOW_JOURNAL_SIGNATURE
    "\r\n; Run it with tallow.exe, this file's path as its argument.\r\n"
    "[main]\r\nundo=changes\r\n\r\n[changes]\r\n";

bool IsJournalText(const char* text, size_t size) {
  size_t length = sizeof TALLOW_JOURNAL_SIGNATURE - 1;
  return size >= length && memcmp(text, kJournalHead, length) == 0;
}

TString FormatRecord(const char* kind, const char* const* fields, size_t count) {
  TString line(kind);
  line.append('=');
  for (size_t i = 0; i < count; ++i) {
    if (i) line.append(kSeparator);
    AppendEscaped(&line, fields[i]);
  }
  char crc[9];
  FormatHex32(sys::Crc32(0, line.c_str(), line.size()), crc);
  line.append(kSeparator);
  line.append(crc, 8);
  line.append("\r\n", 2);
  return line;
}

bool ParseRecord(const char* line, size_t length, Record* record) {
  while (length && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
  // The CRC and its separator: 9 characters at the end.
  if (length < 10 || line[length - 9] != kSeparator) return false;
  char crcText[9];
  memcpy(crcText, line + length - 8, 8);
  crcText[8] = '\0';
  uint32_t stated = 0;
  if (!ParseHex32(crcText, &stated) || stated != sys::Crc32(0, line, length - 9)) return false;
  size_t body = length - 9;
  const char* equals = static_cast<const char*>(memchr(line, '=', body));
  if (!equals || equals == line) return false;
  record->kind.assign(line, static_cast<size_t>(equals - line));
  record->count = 0;
  record->values.clear();
  size_t start = static_cast<size_t>(equals - line) + 1;
  for (size_t i = start;; ++i) {
    if (i < body && line[i] != kSeparator) continue;
    if (record->count == kMaxFields) return false;
    record->start[record->count] = static_cast<uint32_t>(record->values.size());
    if (!Unescape(line + start, i - start, &record->values)) return false;
    ++record->count;
    if (i >= body) break;
    start = i + 1;
  }
  return true;
}

}  // namespace journal
