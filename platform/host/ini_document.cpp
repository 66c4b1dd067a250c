#include "platform/host/ini_document.h"

#include <string.h>

#include "platform/ascii.h"
#include "platform/tstring.h"

namespace host {
namespace {

// [begin, end) without blanks at either side.
void Trim(const char* text, size_t* begin, size_t* end) {
  while (*begin < *end && IsAsciiSpace(text[*begin])) ++*begin;
  while (*end > *begin && IsAsciiSpace(text[*end - 1])) --*end;
}

// Names end at a NUL byte: the callers' buffers hold C strings.
std::string CString(const char* text, size_t length) {
  const void* nul = memchr(text, '\0', length);
  if (nul) length = static_cast<const char*>(nul) - text;
  return std::string(text, length);
}

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

// A look-up's lower-cased name, in a buffer kept between look-ups: scripts look up a key for
// every entry they run, and a fresh string each time would be most of the look-up's cost.
const std::string& LookupName(const char* text) {
  static std::string name;
  name.assign(text);
  for (char& c : name) c = AsciiLower(c);
  return name;
}

// A section name as asked, without the blanks the file's headers lose when read, so that a name
// written with blanks is found again.
std::string SectionName(const char* text) {
  size_t begin = 0, end = strlen(text);
  Trim(text, &begin, &end);
  return std::string(text + begin, end - begin);
}

// An entry name as asked, likewise without the blanks around it: Windows writes " k" as "k"
// and finds it again under " k " or "k".
std::string KeyName(const char* text) {
  return SectionName(text);
}

}  // namespace

const IniDocument::Entry* IniDocument::Section::Find(const char* key) const {
  auto found = firstEntryByKey.find(LookupName(KeyName(key).c_str()));
  return found == firstEntryByKey.end() ? nullptr : &entries[found->second];
}

IniDocument::IniDocument(std::string text) : text_(std::move(text)) {
  Parse();
}

void IniDocument::Parse() {
  const char* text = text_.data();
  const size_t size = text_.size();
  size_t firstBreak = text_.find('\n');
  if (firstBreak != std::string::npos && (firstBreak == 0 || text[firstBreak - 1] != '\r')) {
    newline_ = "\n";
  }

  Section* current = nullptr;
  size_t lineStart = 0;
  while (lineStart < size) {
    const void* breakAt = memchr(text + lineStart, '\n', size - lineStart);
    size_t nextLine = breakAt ? static_cast<const char*>(breakAt) - text + 1 : size;
    size_t lineEnd = breakAt ? nextLine - 1 : size;
    if (lineEnd > lineStart && text[lineEnd - 1] == '\r') --lineEnd;

    size_t begin = lineStart, end = lineEnd;
    Trim(text, &begin, &end);
    if (begin < end) {
      const void* close = text[begin] == '[' ? memchr(text + begin, ']', end - begin) : nullptr;
      if (close) {
        if (current) current->end = lineStart;
        size_t nameBegin = begin + 1, nameEnd = static_cast<const char*>(close) - text;
        Trim(text, &nameBegin, &nameEnd);
        sections_.push_back(Section());
        current = &sections_.back();
        current->name = SectionName(CString(text + nameBegin, nameEnd - nameBegin).c_str());
        current->headerStart = lineStart;
        firstSectionByName_.emplace(Lower(current->name), sections_.size() - 1);
      } else if (current && text[begin] != ';') {
        const void* equals = memchr(text + begin, '=', end - begin);
        if (equals) {
          size_t keyEnd = static_cast<const char*>(equals) - text;
          size_t keyBegin = begin;
          size_t valueBegin = keyEnd + 1, valueEnd = end;
          Trim(text, &keyBegin, &keyEnd);
          Trim(text, &valueBegin, &valueEnd);
          if (valueEnd - valueBegin >= 2 && (text[valueBegin] == '"' || text[valueBegin] == '\'') &&
              text[valueEnd - 1] == text[valueBegin]) {
            ++valueBegin;
            --valueEnd;
          }
          // An entry without a key is listed too, as Windows lists it: its empty name ends the
          // list for a reader that stops at the first empty name.
          // Cut at a NUL, then trimmed, as a name asked for is: what the file lists is found.
          std::string key = SectionName(CString(text + keyBegin, keyEnd - keyBegin).c_str());
          current->firstEntryByKey.emplace(Lower(key), current->entries.size());
          current->entries.push_back(Entry{std::move(key),
                                           std::string(text + valueBegin, valueEnd - valueBegin),
                                           lineStart, lineEnd, nextLine});
        }
      }
      if (current) current->bodyEnd = nextLine;
    }
    lineStart = nextLine;
  }
  if (current) current->end = size;
}

const IniDocument::Section* IniDocument::FindSection(const char* name) const {
  // A section run looks its section up once per entry: the last answer is kept, for the name
  // as it was asked (a document never changes once parsed).
  if (!lastSectionAsked_.empty() && lastSectionAsked_ == name) {
    return lastSectionFound_ == kNoSection ? nullptr : &sections_[lastSectionFound_];
  }
  auto found = firstSectionByName_.find(LookupName(SectionName(name).c_str()));
  lastSectionAsked_ = name;
  lastSectionFound_ = found == firstSectionByName_.end() ? kNoSection : found->second;
  return lastSectionFound_ == kNoSection ? nullptr : &sections_[lastSectionFound_];
}

std::string IniDocument::WithValue(const char* section, const char* key, const char* value) const {
  std::string result;
  const Section* target = FindSection(section);
  if (!target) {
    result = text_;
    if (!result.empty() && result.back() != '\n') result += Newline();
    result += "[" + SectionName(section) + "]" + Newline() + KeyName(key) + "=" + value + Newline();
    return result;
  }
  if (const Entry* entry = target->Find(key)) {
    // The line keeps its key as the file spells it; only the value changes.
    result.reserve(text_.size() + strlen(value));
    result.append(text_, 0, entry->lineStart);
    result += entry->key + "=" + value;
    result.append(text_, entry->lineEnd, std::string::npos);
    return result;
  }
  size_t at = target->bodyEnd;
  result.append(text_, 0, at);
  if (at == text_.size() && !text_.empty() && text_.back() != '\n') result += Newline();
  result += KeyName(key) + "=" + value + Newline();
  result.append(text_, at, std::string::npos);
  return result;
}

std::string IniDocument::WithoutEntry(const char* section, const char* key) const {
  const Section* target = FindSection(section);
  const Entry* entry = target ? target->Find(key) : nullptr;
  if (!entry) return text_;
  return text_.substr(0, entry->lineStart) + text_.substr(entry->nextLine);
}

std::string IniDocument::WithoutSection(const char* section) const {
  const Section* target = FindSection(section);
  if (!target) return text_;
  return text_.substr(0, target->headerStart) + text_.substr(target->end);
}

}  // namespace host
