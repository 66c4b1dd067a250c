// The host registry as REGEDIT4 text, the format of regedit's exports:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Example]
//   @="default"
//   "Name"="text with \\ and \""
//   "Count"=dword:0000002a
//   "Blob"=hex:01,02
//   "Path"=hex(2):25,00
//
// Windows lets key and value names hold line breaks, which a line of that text cannot. Quoted
// texts take them as \r and \n (regedit writes a lone backslash doubled, so these never occur
// in its files), and a key whose path holds one is written with its whole path quoted:
//
//   ["HKEY_CURRENT_USER\\Software\\two\r\nlines"]
//
// A file is read whole before anything changes, so a file with an error, or with a key or value
// beyond Windows' limits, changes nothing. A save writes a new file and renames it over the old
// one, so a failed save leaves the old file whole.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/host/file_replace.h"
#include "platform/host/host_platform.h"
#include "platform/host/owned_fd.h"
#include "platform/host/registry_tree.h"
#include "platform/tstring.h"
#include "platform/whole_file.h"

namespace host {
namespace {

constexpr const char* kHeader = "REGEDIT4";
constexpr const char* kNewline = "\r\n";
constexpr size_t kHexLineWidth = 76;  // where regedit wraps long binary data

struct ValueLine {
  std::string name;
  uint32_t type;
  std::vector<uint8_t> data;
};

struct KeySection {
  RegistryKey* root;
  std::vector<std::string> names;
  std::vector<ValueLine> values;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSpaceOrTab(text[begin])) ++begin;
  while (end > begin && IsSpaceOrTab(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseQuoted(const std::string& line, size_t* at, std::string* text);

// "[ROOT\a\b]" or ["ROOT\\a\\b"] into its root and key names, within Windows' limits.
bool ParseSection(const std::string& line, KeySection* section) {
  std::string path;
  if (line.size() > 1 && line[1] == '"') {
    size_t at = 1;
    if (!ParseQuoted(line, &at, &path) || line.substr(at) != "]") return false;
  } else {
    size_t close = line.rfind(']');
    if (close == std::string::npos || close == 0) return false;
    path = line.substr(1, close - 1);
  }
  size_t start = 0;
  std::vector<std::string> names;
  for (;;) {
    size_t end = path.find('\\', start);
    std::string name = path.substr(start, end == std::string::npos ? end : end - start);
    if (name.empty()) return false;
    names.push_back(name);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  section->root = RegistryRootByName(names.front());
  if (!section->root) return false;
  section->names.assign(names.begin() + 1, names.end());
  for (const std::string& name : section->names) {
    if (name.size() > kMaxKeyName) return false;
  }
  return section->root->levels + section->names.size() <= kMaxKeyLevels;
}

// A quoted text at `*at` with the escapes \\, \", \r and \n; `*at` moves past the closing quote.
// Any other backslash stands for itself.
bool ParseQuoted(const std::string& line, size_t* at, std::string* text) {
  if (*at >= line.size() || line[*at] != '"') return false;
  for (size_t i = *at + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      *at = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < line.size()) {
      char next = line[i + 1];
      if (next == '\\' || next == '"' || next == 'r' || next == 'n') {
        ++i;
        c = next == 'r' ? '\r' : next == 'n' ? '\n' : next;
      }
    }
    *text += c;
  }
  return false;
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* data) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpaceOrTab(text[i])) ++i;
    if (i == text.size()) break;
    int high = HexDigit(text[i]);
    int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    if (high < 0 || low < 0) return false;
    data->push_back(static_cast<uint8_t>(high * 16 + low));
    i += 2;
    while (i < text.size() && IsSpaceOrTab(text[i])) ++i;
    if (i < text.size() && text[i] != ',') return false;
    ++i;
  }
  return true;
}

// The data after "=": a quoted text, dword:, hex: or hex(type):.
bool ParseData(const std::string& text, ValueLine* value) {
  if (!text.empty() && text[0] == '"') {
    size_t at = 0;
    std::string data;
    if (!ParseQuoted(text, &at, &data) || !Trim(text.substr(at)).empty()) return false;
    value->type = reg::kTypeSz;
    value->data.assign(data.begin(), data.end());
    value->data.push_back(0);
    return true;
  }
  if (StartsWithNoCase(text.c_str(), "dword:", 6)) {
    std::string digits = Trim(text.substr(6));
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t number = 0;
    for (char c : digits) {
      if (HexDigit(c) < 0) return false;
      number = number * 16 + static_cast<uint32_t>(HexDigit(c));
    }
    value->type = reg::kTypeDword;
    for (int i = 0; i < 4; ++i) value->data.push_back(static_cast<uint8_t>(number >> (8 * i)));
    return true;
  }
  if (StartsWithNoCase(text.c_str(), "hex:", 4)) {
    value->type = reg::kTypeBinary;
    return ParseHexBytes(text.substr(4), &value->data);
  }
  if (StartsWithNoCase(text.c_str(), "hex(", 4)) {
    size_t close = text.find("):", 4);
    if (close == std::string::npos || close == 4 || close > 12) return false;
    uint32_t type = 0;
    for (size_t i = 4; i < close; ++i) {
      if (HexDigit(text[i]) < 0) return false;
      type = type * 16 + static_cast<uint32_t>(HexDigit(text[i]));
    }
    value->type = type;
    return ParseHexBytes(text.substr(close + 2), &value->data);
  }
  return false;
}

// `"Name"=data` or `@=data`. Binary data may go on over lines that end in a backslash.
bool ParseValue(const std::vector<std::string>& lines, size_t* index, ValueLine* value) {
  std::string line = Trim(lines[*index]);
  size_t at = 0;
  if (line[0] == '@') {
    at = 1;
  } else if (!ParseQuoted(line, &at, &value->name)) {
    return false;
  }
  if (value->name.size() > kMaxValueName) return false;
  while (at < line.size() && IsSpaceOrTab(line[at])) ++at;
  if (at >= line.size() || line[at] != '=') return false;
  std::string data = Trim(line.substr(at + 1));
  if (StartsWithNoCase(data.c_str(), "hex", 3)) {
    while (!data.empty() && data.back() == '\\' && *index + 1 < lines.size()) {
      data.pop_back();
      data += Trim(lines[++*index]);
    }
  }
  return ParseData(data, value);
}

bool ParseRegText(const std::string& text, std::vector<KeySection>* sections) {
  // Editors may put a UTF-8 byte-order mark before the header.
  const bool marked = text.compare(0, 3, "\xef\xbb\xbf") == 0;
  std::vector<std::string> lines = SplitLines(marked ? text.substr(3) : text);
  size_t index = 0;
  while (index < lines.size() && Trim(lines[index]).empty()) ++index;
  if (index == lines.size() || Trim(lines[index]) != kHeader) return false;
  for (++index; index < lines.size(); ++index) {
    std::string line = Trim(lines[index]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      sections->push_back(KeySection());
      if (!ParseSection(line, &sections->back())) return false;
    } else if ((line[0] == '"' || line[0] == '@') && !sections->empty()) {
      ValueLine value;
      if (!ParseValue(lines, &index, &value)) return false;
      sections->back().values.push_back(std::move(value));
    } else {
      return false;
    }
  }
  return true;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\n') {
      quoted += "\\n";
    } else {
      if (c == '\\' || c == '"') quoted += '\\';
      quoted += c;
    }
  }
  return quoted + "\"";
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// The section line of a key: its path in brackets, quoted when a name holds a line break.
std::string SectionLine(const RegistryKey& key) {
  bool quote = false;
  for (const RegistryKey* k = &key; k && !quote; k = k->parent) quote = HasLineBreak(k->name);
  return "[" + (quote ? Quoted(key.FullPath()) : key.FullPath()) + "]";
}

// A REG_SZ is written as text only when reading that text back gives the same bytes.
bool IsPlainText(const RegistryValue& value) {
  if (value.type != reg::kTypeSz || value.data.empty() || value.data.back() != 0) return false;
  for (size_t i = 0; i + 1 < value.data.size(); ++i) {
    if (value.data[i] == 0 || value.data[i] == '\r' || value.data[i] == '\n') return false;
  }
  return true;
}

std::string FormatValue(const RegistryValue& value) {
  std::string line = value.name.empty() ? "@=" : Quoted(value.name) + "=";
  char hex[16];
  if (IsPlainText(value)) {
    return line + Quoted(std::string(value.data.begin(), value.data.end() - 1));
  }
  if (value.type == reg::kTypeDword && value.data.size() == 4) {
    uint32_t number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                      static_cast<uint32_t>(value.data[3]) << 24;
    snprintf(hex, sizeof hex, "%08x", number);
    return line + "dword:" + hex;
  }
  if (value.type == reg::kTypeBinary) {
    line += "hex:";
  } else {
    snprintf(hex, sizeof hex, "hex(%x):", value.type);
    line += hex;
  }
  std::string text;
  for (size_t i = 0; i < value.data.size(); ++i) {
    snprintf(hex, sizeof hex, "%02x", value.data[i]);
    if (i > 0) {
      if (line.size() + 4 > kHexLineWidth) {
        text += line + ",\\" + kNewline;
        line = "  ";
      } else {
        line += ",";
      }
    }
    line += hex;
  }
  return text + line;
}

// Each key is a section, empty ones included, so that reading the file back restores them. The
// recursion is as deep as the tree, which Windows' limit keeps within 512 levels.
void FormatKey(const RegistryKey& key, bool isRoot, std::string* out) {
  if (!isRoot || !key.values.empty()) {
    *out += SectionLine(key) + kNewline;
    for (const RegistryValue& value : key.values) *out += FormatValue(value) + kNewline;
    *out += kNewline;
  }
  for (const auto& subkey : key.subkeys) FormatKey(*subkey, false, out);
}

}  // namespace

bool LoadRegFile(const std::string& hostPath) {
  std::string text;
  return ReadWholeFile(hostPath.c_str(), &text) && LoadRegText(text);
}

bool LoadRegText(const std::string& text) {
  std::vector<KeySection> sections;
  if (!ParseRegText(text, &sections)) return false;
  for (const KeySection& section : sections) {
    RegistryKey* key = section.root;
    for (const std::string& name : section.names) key = key->AddSubkey(name);
    for (const ValueLine& value : section.values) {
      key->SetValue(value.name, value.type, value.data.data(), value.data.size());
    }
  }
  return true;
}

std::string RegText() {
  std::string text = std::string(kHeader) + kNewline + kNewline;
  for (const RegistryRoot& root : kRegistryRoots) {
    FormatKey(*RegistryRootByName(root.name), true, &text);
  }
  return text;
}

bool SaveRegFile(const std::string& hostPath) {
  std::string text = RegText();
  std::string temporary = hostPath + ".~tallow" + std::to_string(getpid());
  internal::OwnedFd fd(
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) return false;
  bool ok = internal::WriteAll(fd.Get(), text) && fsync(fd.Get()) == 0;
  // A write the system kept back can still fail at the close.
  ok = close(fd.Release()) == 0 && ok;
  ok = ok && rename(temporary.c_str(), hostPath.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace host
