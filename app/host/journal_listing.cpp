#include "app/host/journal_listing.h"

#include <string.h>

#include <fstream>

#include "journal/record_format.h"
#include "platform/host/host_platform.h"

namespace run {
namespace {

bool IsJournalText(const std::string& text) {
  size_t length = strlen(journal::kSignature);
  return text.compare(0, length, journal::kSignature) == 0 &&
         (text.size() == length || text[length] == '\r' || text[length] == '\n');
}

std::string FirstLineOf(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string Field(const journal::Record& record, size_t index) {
  return record.Field(index);
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// A "value" record's data, or its old content ("type:hex").
std::string ValueWords(const std::string& type, const std::string& hex) {
  uint32_t number = 0;
  TString bytes;
  if (!journal::ParseDecimal(type.c_str(), &number) || !journal::ParseHexBytes(hex.c_str(), &bytes))
    return "(unreadable: " + type + ":" + hex + ")";
  return RegistryValueText(number, std::string(bytes.c_str(), bytes.size()));
}

std::string OldValueWords(const std::string& old) {
  if (old == "-") return "there was none";
  if (old == "?") return "the old value could not be read";
  size_t colon = old.find(':');
  if (colon == std::string::npos) return "was " + old;
  return "was " + ValueWords(old.substr(0, colon), old.substr(colon + 1));
}

std::string Describe(const journal::Record& record) {
  const std::string kind = record.kind.c_str();
  std::string path = Field(record, 0);
  if (kind == "run") return "run began: " + path;
  if (kind == "dir") return "directory created: " + path;
  if (kind == "scratch") return "scratch directory made: " + path;
  if (kind == "void") return "file not put in place (one was there): " + path;
  if (kind == "file")
    return "file created: " + path + " (" + Field(record, 1) + " bytes, CRC " + Field(record, 2) +
           ")";
  if (kind == "replace")
    return "file replaced: " + path + " (old one kept as " + Field(record, 1) + "; new one " +
           Field(record, 2) + " bytes, CRC " + Field(record, 3) + ")";
  if (kind == "key") return "registry key created: " + path;
  if (kind == "value") {
    std::string name = Field(record, 1).empty() ? "@" : Field(record, 1);
    return "registry value written: " + path + "\\" + name + " = " +
           ValueWords(Field(record, 2), Field(record, 3)) + " (" + OldValueWords(Field(record, 4)) +
           ")";
  }
  if (kind == "ini") {
    std::string file = path.empty() ? "WIN.INI" : path;
    std::string old = Field(record, 4);
    std::string flags = Field(record, 5);
    std::string words = "INI entry written: " + file + " [" + Field(record, 1) + "] " +
                        Field(record, 2) + "=" + Field(record, 3) + " (" +
                        (old.size() && old[0] == '=' ? "was " + Quoted(old.substr(1))
                                                     : std::string("there was none"));
    if (flags.find('S') != std::string::npos) words += "; new section";
    if (flags.find('F') != std::string::npos) words += "; new file";
    return words + ")";
  }
  if (kind == "font") return "font added: " + path;
  if (kind == "group") return "Program Manager group created: " + Quoted(path);
  if (kind == "item")
    return "Program Manager item added: " + Quoted(Field(record, 1)) + " in " + Quoted(path);
  if (kind == "launch")
    return std::string(path == "start" ? "program started" : "program run") + ": " +
           Field(record, 1) + " (never taken back)";
  if (kind == "shared")
    return "shared file counted: " + path +
           (Field(record, 1) == "1" ? " (its count was set to 1 first for an earlier owner)" : "");
  std::string fields;
  for (size_t i = 0; i < record.count; ++i) fields += (i ? "|" : "") + Field(record, i);
  return "record of unknown kind " + Quoted(kind) + ": " + fields;
}

}  // namespace

std::vector<std::string> WrittenJournals(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> journals;
  for (const auto& [path, file] : after.files) {
    if (path.back() == '\\') continue;
    auto was = before.files.find(path);
    if (was != before.files.end() && was->second.size == file.size && was->second.hash == file.hash)
      continue;
    std::string hostPath = host::ToHostPath(path.c_str());
    if (!hostPath.empty() && IsJournalText(FirstLineOf(hostPath))) journals.push_back(path);
  }
  return journals;
}

std::vector<std::string> DescribeJournal(const std::string& text) {
  std::vector<std::string> lines;
  // The records follow the header of the records section, the last of the file.
  std::string header = std::string("[") + journal::kChangesSection + "]";
  size_t at = text.find(header);
  if (at == std::string::npos) return lines;
  at = text.find('\n', at);
  while (at != std::string::npos && at + 1 < text.size()) {
    size_t begin = at + 1;
    at = text.find('\n', begin);
    size_t end = at == std::string::npos ? text.size() : at;
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    journal::Record record;
    if (at == std::string::npos)
      lines.push_back("cut off, not a whole record (skipped): " + line);
    else if (journal::ParseRecord(line.data(), line.size(), &record))
      lines.push_back(Describe(record));
    else
      lines.push_back("not a whole record (skipped): " + line);
  }
  return lines;
}

}  // namespace run
