// The script as tallow.exe's profile reader sees it: its sections and entries by the same
// parser and look-up rules, with the line of each entry, and the values each buffer size gets.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "platform/host/ini_document.h"

namespace check {

using Section = host::IniDocument::Section;
using Entry = host::IniDocument::Entry;

class ScriptFile {
 public:
  explicit ScriptFile(std::string text);

  const std::string& text() const { return ini_.text(); }
  const std::vector<Section>& sections() const { return ini_.sections(); }
  // The section every reader finds under `name` (the first of that name, any letter case).
  const Section* Find(const std::string& name) const { return ini_.FindSection(name.c_str()); }
  int LineOf(size_t offset) const;
  int LineOf(const Entry& entry) const { return LineOf(entry.lineStart); }
  int LineOf(const Section& section) const { return LineOf(section.headerStart); }

  // A UTF-8 byte-order mark, which the reader takes for text.
  void ReportByteOrderMark(Report& report) const;
  // Lines that look meant but that no reader sees: entries above the first section, and lines
  // inside a section that are neither entries nor comments. The lines of `skipped` sections are
  // read otherwise (records) and left to their own checks.
  void ReportIgnoredLines(Report& report, const std::vector<const Section*>& skipped) const;

 private:
  host::IniDocument ini_;
  std::vector<size_t> lineStarts_;
};

// The entry every read of `entry`'s key finds: the first one of that key in the section.
const Entry& FirstOfKey(const Section& section, const Entry& entry);
// True when `entry` is the one its key's reads find.
inline bool IsFirstOfKey(const Section& section, const Entry& entry) {
  return &FirstOfKey(section, entry) == &entry;
}

// A read of a value into a buffer of `bufferSize` bytes.
struct ValueRead {
  std::string text;  // what the reader gets
  bool cut;          // the entry's value is longer than the buffer holds
};
ValueRead ReadInto(const std::string& value, size_t bufferSize);
// The value the section runner hands an entry's handler: cut to its value buffer, then the
// quote rule.
ValueRead RunnerValue(const Section& section, const Entry& entry);
// The entry a read by `key` finds; null when there is none or its value is empty (every reader
// that reads by key takes an empty value for a missing one).
const Entry* FindEntry(const Section& section, const char* key);

// How many of the section's entries a walk of it reaches: the key list ends at an entry without
// a key, and the runner drops the first name that does not fit whole in its key-list buffer
// (with the room for its NUL and the list's closing NUL), and one that fills it exactly whose
// entry has no value.
size_t EntriesWalked(const Section& section);
// The bytes the section's key list needs: every name with its NUL, and the closing NUL.
size_t KeyListBytes(const Section& section);

// ASCII lower case, as key and section names compare.
std::string Lower(const std::string& text);

}  // namespace check
