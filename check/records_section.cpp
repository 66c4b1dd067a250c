// The records section that an "undo" entry takes back: read line by line as the undo reads it,
// not through the profile reader, since records repeat their kinds as keys and a key list would
// hold only the first of each.
#include <string.h>

#include <string>
#include <vector>

#include "check/sections.h"
#include "journal/record_format.h"
#include "platform/checksum.h"
#include "regpath/reg_path.h"

namespace check {
namespace {

// What a field must hold for its record's undo to read it.
enum class Field {
  kPath,      // a path: not empty
  kText,      // anything, the empty text included
  kKeyPath,   // a registry path that begins with a root word
  kDecimal,   // a number in decimal
  kCrc,       // 8 hex digits
  kBytes,     // hex digit pairs
  kOldValue,  // "-", "?" or "<type>:<hex bytes>"
  kOldText,   // "-" or "=" and the old text
  kIniFlags,  // letters among "S" and "F"
  kLaunch,    // "run" or "start"
  kBit,       // "0" or "1"
};

struct Kind {
  const char* name;
  const char* fieldNames;  // for messages
  std::vector<Field> fields;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"run", "date and time", {Field::kText}},
      {"dir", "path", {Field::kPath}},
      {"scratch", "path", {Field::kPath}},
      {"void", "path", {Field::kPath}},
      {"file", "path, size, CRC", {Field::kPath, Field::kDecimal, Field::kCrc}},
      {"replace",
       "path, backup path, size, CRC",
       {Field::kPath, Field::kPath, Field::kDecimal, Field::kCrc}},
      {"key", "registry path", {Field::kKeyPath}},
      {"value",
       "key path, value name, type, data, old value",
       {Field::kKeyPath, Field::kText, Field::kDecimal, Field::kBytes, Field::kOldValue}},
      {"ini",
       "file, section, entry, new text, old text, flag field",
       {Field::kText, Field::kText, Field::kText, Field::kText, Field::kOldText, Field::kIniFlags}},
      {"font", "font file", {Field::kPath}},
      {"group", "group name", {Field::kPath}},
      {"item", "group name, item name", {Field::kPath, Field::kPath}},
      {"launch", "launch kind, command line", {Field::kLaunch, Field::kText}},
      {"shared", "path, earlier-owner flag", {Field::kPath, Field::kBit}},
  };
  return kinds;
}

const Kind* FindKind(const std::string& name) {
  for (const Kind& kind : Kinds())
    if (name == kind.name) return &kind;
  return nullptr;
}

bool AllOf(const std::string& text, const char* allowed) {
  return text.find_first_not_of(allowed) == std::string::npos;
}

constexpr const char* kHexDigits = "0123456789ABCDEFabcdef";

bool IsDecimal(const std::string& text) {
  uint32_t number;
  return journal::ParseDecimal(text.c_str(), &number);
}

bool IsBytes(const std::string& text) {
  return text.size() % 2 == 0 && AllOf(text, kHexDigits);
}

// Why `text` cannot stand in a field of this form; empty when it can.
std::string FieldProblem(Field form, const std::string& text) {
  switch (form) {
    case Field::kPath:
      return text.empty() ? "is empty" : "";
    case Field::kText:
      return "";
    case Field::kKeyPath: {
      reg::Key root;
      const char* subkey;
      return ParseRegRoot(text.c_str(), &root, &subkey) == 0
                 ? ""
                 : "does not begin with a registry root word";
    }
    case Field::kDecimal:
      return IsDecimal(text) ? "" : "is no decimal number";
    case Field::kCrc:
      return text.size() == 8 && AllOf(text, kHexDigits) ? "" : "is not 8 hex digits";
    case Field::kBytes:
      return IsBytes(text) ? "" : "is not hex digit pairs";
    case Field::kOldValue: {
      if (text == "-" || text == "?") return "";
      size_t colon = text.find(':');
      if (colon != std::string::npos && IsDecimal(text.substr(0, colon)) &&
          IsBytes(text.substr(colon + 1)))
        return "";
      return "is none of \"-\" (no old value), \"?\" (unread) and \"type:hex bytes\"";
    }
    case Field::kOldText:
      return text == "-" || (!text.empty() && text[0] == '=')
                 ? ""
                 : "is neither \"-\" (no old text) nor \"=\" and the old text";
    case Field::kIniFlags:
      return AllOf(text, "SF") && text.size() <= 2 && (text.size() < 2 || text[0] != text[1])
                 ? ""
                 : "has letters other than one \"S\" and one \"F\"";
    case Field::kLaunch:
      return text == "run" || text == "start" ? "" : "is neither \"run\" nor \"start\"";
    case Field::kBit:
      return text == "0" || text == "1" ? "" : "is neither \"0\" nor \"1\"";
  }
  return "";
}

// The name of field `index` of a kind's list ("path, size, CRC").
std::string FieldName(const Kind& kind, size_t index) {
  std::string names = kind.fieldNames;
  size_t begin = 0;
  for (size_t i = 0; i < index; ++i) begin = names.find(", ", begin) + 2;
  size_t end = names.find(", ", begin);
  return names.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Why a line that ParseRecord refused is no record, in the order the reader finds out.
std::string WhyNoRecord(const std::string& line) {
  size_t length = line.size();
  bool hasCrc =
      length >= 10 && line[length - 9] == '|' && AllOf(line.substr(length - 8), kHexDigits);
  if (!hasCrc) return "it does not end in \"|\" and an 8-digit CRC";
  uint32_t stated = 0;
  journal::ParseHex32(line.substr(length - 8).c_str(), &stated);
  if (stated != sys::Crc32(0, line.data(), length - 9))
    return "its CRC does not match its text: it was changed after it was written";
  size_t equals = line.find('=');
  if (equals == 0 || equals >= length - 9) return "it has no kind before an \"=\"";
  size_t separators = 0;
  for (size_t i = equals; i < length - 9; ++i) separators += line[i] == '|';
  if (separators >= journal::kMaxFields)
    return "it has more than " + std::to_string(journal::kMaxFields) + " fields";
  return "a \"%\" in it is not followed by two hex digits, or stands for a NUL";
}

struct Line {
  int number;
  std::string text;  // without its line break
  bool ended;        // a line feed follows it
};

// The lines of a section's body, blank lines and comments left out.
std::vector<Line> BodyLines(const ScriptFile& script, const Section& section) {
  const std::string& all = script.text();
  std::vector<Line> lines;
  size_t at = all.find('\n', section.headerStart);
  if (at == std::string::npos || at >= section.end) return lines;
  for (++at; at < section.end;) {
    size_t feed = all.find('\n', at);
    bool ended = feed != std::string::npos && feed < section.end;
    size_t next = ended ? feed + 1 : section.end;
    std::string text = all.substr(at, (ended ? feed : section.end) - at);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos && text[first] != ';')
      lines.push_back({script.LineOf(at), text, ended});
    at = next;
  }
  return lines;
}

bool IsRunRecord(const Line& line) {
  journal::Record record;
  return journal::ParseRecord(line.text.data(), line.text.size(), &record) && record.kind == "run";
}

void CheckRecord(Context& context, const Line& line, const journal::Record& record) {
  const Kind* kind = FindKind(record.kind.c_str());
  if (!kind) {
    std::vector<std::string> names;
    for (const Kind& k : Kinds()) names.push_back(k.name);
    std::string text = "the record kind " + Quote(record.kind.c_str()) +
                       " is unknown: undo passes the record over";
    std::string nearest = context.Suggest(record.kind.c_str(), names);
    if (!nearest.empty()) text += " (nearest: " + Quote(nearest) + ")";
    context.report.Error(line.number, text);
    return;
  }
  if (record.count != kind->fields.size()) {
    context.report.Error(line.number, "a " + Quote(kind->name) + " record has " +
                                          std::to_string(kind->fields.size()) + " fields (" +
                                          kind->fieldNames + "); this one has " +
                                          std::to_string(record.count) +
                                          ", so its change is not taken back");
    return;
  }
  for (size_t i = 0; i < record.count; ++i) {
    std::string problem = FieldProblem(kind->fields[i], record.Field(i));
    if (problem.empty()) continue;
    context.report.Error(line.number, "the " + FieldName(*kind, i) + " of this " +
                                          Quote(kind->name) + " record, " + Quote(record.Field(i)) +
                                          ", " + problem + ": its change is not taken back");
  }
}

// A journal's records are appended at the end of its file, so its records section must be the
// last one there.
void CheckLastSection(Context& context, const Section& section) {
  const std::string& all = context.script.text();
  if (all.compare(0, strlen(journal::kSignature), journal::kSignature) != 0) return;
  const Section& last = context.script.sections().back();
  if (&last == &section) return;
  context.report.Warning(context.script.LineOf(section),
                         "the records section " + Bracketed(section.name) +
                             " is not the last section of this journal: the records a later "
                             "run appends land in " +
                             Bracketed(last.name) + ", which \"undo\" does not read");
}

}  // namespace

void CheckRecordsSection(Context& context, const Section& section) {
  CheckLastSection(context, section);
  std::vector<Line> lines = BodyLines(context.script, section);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    journal::Record record;
    if (!line.ended) {
      // What a run killed while writing leaves, valid or not: the undo skips it.
      context.report.Warning(line.number,
                             "the last record does not end in a line break: it was cut off "
                             "while being written, and undo skips it");
      continue;
    }
    if (journal::ParseRecord(line.text.data(), line.text.size(), &record)) {
      CheckRecord(context, line, record);
      continue;
    }
    std::string why = WhyNoRecord(line.text);
    // A run killed mid-record, then another run that began on a new line.
    if (i + 1 < lines.size() && IsRunRecord(lines[i + 1])) {
      context.report.Warning(line.number,
                             "this record was cut short by a run that ended while "
                             "writing it (" +
                                 why + "); undo skips it");
      continue;
    }
    context.report.Error(line.number, "this line is no record (" + why +
                                          "): undo skips it, so its change is not taken back");
  }
}

}  // namespace check
