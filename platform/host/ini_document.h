// One profile (INI) file held in memory: its exact text, and an index of its sections and
// entries for look-ups. Edits produce a new text that differs from the old one only in the
// lines they touch, so comments, odd lines and the file's line endings survive a write.
#pragma once

#include <stddef.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace host {

class IniDocument {
 public:
  struct Entry {
    std::string key;    // blanks trimmed
    std::string value;  // blanks trimmed, one pair of enclosing quotes removed
    size_t lineStart;   // the line's first byte
    size_t lineEnd;     // just before its line break
    size_t nextLine;    // just after its line break
  };
  struct Section {
    std::string name;
    size_t headerStart = 0;
    size_t bodyEnd = 0;  // just after the last non-blank line of the section: where a new key goes
    size_t end = 0;      // where the next section header (or the end of the file) begins
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> firstEntryByKey;  // lower-cased key -> entry

    const Entry* Find(const char* key) const;
  };

  explicit IniDocument(std::string text);

  const std::string& text() const { return text_; }
  // Every section in file order, a name that repeats included (a look-up finds the first).
  const std::vector<Section>& sections() const { return sections_; }
  // The first section of that name (ASCII case and blanks around it ignored), or null. An empty
  // name is a name like any other: it finds a "[]" header.
  const Section* FindSection(const char* name) const;

  // The text after setting section/key to value: the first matching entry's line is rewritten,
  // a missing key is added at the end of its section, a missing section (its name without the
  // blanks around it) at the end of the file.
  std::string WithValue(const char* section, const char* key, const char* value) const;
  // The text without the first matching entry, or without the first matching section.
  std::string WithoutEntry(const char* section, const char* key) const;
  std::string WithoutSection(const char* section) const;

 private:
  void Parse();
  const char* Newline() const { return newline_; }

  std::string text_;
  const char* newline_ = "\r\n";
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> firstSectionByName_;  // lower-cased name -> section
  static constexpr size_t kNoSection = static_cast<size_t>(-1);
  mutable std::string lastSectionAsked_;  // FindSection's last question, as asked
  mutable size_t lastSectionFound_ = kNoSection;
};

}  // namespace host
