#include "check/script_file.h"

#include <string.h>

#include <algorithm>

#include "platform/ascii.h"
#include "platform/tstring.h"
#include "script/section_runner.h"

namespace check {

ScriptFile::ScriptFile(std::string text) : ini_(std::move(text)) {
  const std::string& all = ini_.text();
  lineStarts_.push_back(0);
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == '\n') lineStarts_.push_back(i + 1);
}

int ScriptFile::LineOf(size_t offset) const {
  auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return static_cast<int>(after - lineStarts_.begin());
}

void ScriptFile::ReportByteOrderMark(Report& report) const {
  const std::string& all = ini_.text();
  // Editors that save UTF-8 may put a byte-order mark in front; the reader takes it for text.
  if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bool header = all.size() > 3 && all[3] == '[';
    report.Add(1, header ? Severity::kError : Severity::kWarning,
               std::string("the file begins with a UTF-8 byte-order mark, which the profile "
                           "reader takes for text") +
                   (header ? ": the first line is no section header" : "") +
                   "; save the script in the ANSI code page");
  }
}

void ScriptFile::ReportIgnoredLines(Report& report,
                                    const std::vector<const Section*>& skipped) const {
  // The same reading of a line as the profile reader's: blanks trimmed, "[" with a "]" opens
  // a section, ";" starts a comment inside a section, an "=" makes an entry.
  const std::string& all = ini_.text();
  bool inSection = false;
  for (size_t i = 0; i < lineStarts_.size(); ++i) {
    size_t begin = lineStarts_[i];
    size_t end = i + 1 < lineStarts_.size() ? lineStarts_[i + 1] - 1 : all.size();
    while (begin < end && IsAsciiSpace(all[begin])) ++begin;
    while (end > begin && IsAsciiSpace(all[end - 1])) --end;
    if (begin == end) continue;
    bool skip = false;
    for (const Section* section : skipped)
      skip = skip || (lineStarts_[i] > section->headerStart && lineStarts_[i] < section->end);
    if (skip) continue;
    const char* line = all.data() + begin;
    size_t length = end - begin;
    if (line[0] == '[' && memchr(line, ']', length)) {
      inSection = true;
      continue;
    }
    bool hasEquals = memchr(line, '=', length) != nullptr;
    int number = static_cast<int>(i) + 1;
    if (!inSection) {
      if (hasEquals && line[0] != ';')
        report.Warning(number, "an entry above the first section is never read");
    } else if (line[0] != ';' && !hasEquals) {
      report.Warning(number, "a line without \"=\" is no entry and is never read: " +
                                 Quote(std::string(line, length)));
    }
  }
}

const Entry& FirstOfKey(const Section& section, const Entry& entry) {
  const Entry* first = section.Find(entry.key.c_str());
  return first ? *first : entry;
}

ValueRead ReadInto(const std::string& value, size_t bufferSize) {
  // Reads stop at a NUL byte, as they do into a C string.
  std::string text = value.substr(0, strnlen(value.c_str(), value.size()));
  bool cut = text.size() > bufferSize - 1;
  if (cut) text.resize(bufferSize - 1);
  return ValueRead{text, cut};
}

ValueRead RunnerValue(const Section& section, const Entry& entry) {
  ValueRead read = ReadInto(FirstOfKey(section, entry).value, kEntryValueSize);
  std::vector<char> buffer(read.text.begin(), read.text.end());
  buffer.push_back('\0');
  ApplyQuoteRule(buffer.data());
  read.text = buffer.data();
  return read;
}

const Entry* FindEntry(const Section& section, const char* key) {
  const Entry* entry = section.Find(key);
  return entry && !entry->value.empty() ? entry : nullptr;
}

size_t EntriesWalked(const Section& section) {
  size_t used = 0;
  for (size_t i = 0; i < section.entries.size(); ++i) {
    size_t length = strnlen(section.entries[i].key.c_str(), section.entries[i].key.size());
    // A name is run when it fits whole with its NUL and the list's closing NUL. One that ends
    // just there could also be a cut name, so the runner runs it only when its entry has a value.
    if (length == 0 || used + length + 2 > kKeyListSize) return i;
    if (used + length + 2 == kKeyListSize && FirstOfKey(section, section.entries[i]).value.empty())
      return i;
    used += length + 1;
  }
  return section.entries.size();
}

size_t KeyListBytes(const Section& section) {
  size_t bytes = 1;
  for (const Entry& entry : section.entries) bytes += entry.key.size() + 1;
  return bytes;
}

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

}  // namespace check
