#include "app/host/change_report.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "journal/record_format.h"
#include "platform/host/ini_document.h"
#include "platform/host/registry_tree.h"

namespace run {
namespace {

namespace fs = std::filesystem;

// REG_SZ, REG_EXPAND_SZ and REG_DWORD; other types are shown as bytes.
constexpr uint32_t kString = 1;
constexpr uint32_t kExpandString = 2;
constexpr uint32_t kDword = 4;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsIniName(const std::string& path) {
  return path.size() > 4 && Lower(path.substr(path.size() - 4)) == ".ini";
}

// A journal is an INI file too, but its records repeat their keys: the runner lists it record by
// record instead (app/host/journal_listing.h).
bool IsJournal(const std::string& text) {
  return text.compare(0, strlen(journal::kSignature), journal::kSignature) == 0;
}

// FNV-1a over the bytes: enough to tell a rewritten file from an untouched one.
uint64_t Hash(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

void AddFiles(const Drive& drive, Snapshot* snapshot) {
  std::error_code error;
  fs::recursive_directory_iterator walk(drive.directory, error), end;
  for (; !error && walk != end; walk.increment(error)) {
    const fs::directory_entry& entry = *walk;
    if (entry.is_symlink(error)) {
      walk.disable_recursion_pending();
      continue;
    }
    std::string relative = fs::relative(entry.path(), drive.directory, error).string();
    for (char& c : relative)
      if (c == '/') c = '\\';
    std::string path = std::string(1, drive.letter) + ":\\" + relative;
    if (entry.is_directory(error)) {
      snapshot->files[path + "\\"];
      continue;
    }
    if (!entry.is_regular_file(error)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Snapshot::File& file = snapshot->files[path];
    file.size = bytes.size();
    file.hash = Hash(bytes);
    if (IsIniName(path) && !IsJournal(bytes)) file.iniText = bytes;
  }
}

std::string ValueText(const host::RegistryValue& value) {
  return RegistryValueText(value.type, std::string(value.data.begin(), value.data.end()));
}

void AddKey(const host::RegistryKey& key, Snapshot* snapshot) {
  std::string path = key.FullPath();
  snapshot->keys[Lower(path)] = path;
  for (const host::RegistryValue& value : key.values) {
    std::string name = path + "\\" + (value.name.empty() ? "@" : value.name);
    snapshot->values[Lower(name)] = {name, ValueText(value)};
  }
  for (const std::shared_ptr<host::RegistryKey>& subkey : key.subkeys) AddKey(*subkey, snapshot);
}

// The entries of an INI text: "[section] key" (lower-cased) -> the entry as shown.
std::map<std::string, std::pair<std::string, std::string>> IniEntries(const std::string& text) {
  std::map<std::string, std::pair<std::string, std::string>> entries;
  host::IniDocument document(text);
  for (const host::IniDocument::Section& section : document.sections()) {
    for (const host::IniDocument::Entry& entry : section.entries) {
      std::string name = "[" + section.name + "] " + entry.key;
      // A look-up finds the first of repeated keys: the later ones are never read.
      entries.emplace(Lower(name), std::make_pair(name, entry.value));
    }
  }
  return entries;
}

struct Groups {
  std::vector<std::pair<std::string, std::vector<std::string>>> list;
  std::vector<std::string>& operator[](const char* title) {
    for (auto& group : list)
      if (group.first == title) return group.second;
    list.emplace_back(title, std::vector<std::string>());
    return list.back().second;
  }
};

void CompareIni(const std::string& file, const std::string& before, const std::string& after,
                Groups& groups) {
  auto old = IniEntries(before);
  auto now = IniEntries(after);
  for (const auto& [name, entry] : now) {
    auto was = old.find(name);
    if (was == old.end() || was->second.second != entry.second)
      groups["INI entries written:"].push_back(file + " " + entry.first + "=" + entry.second);
  }
  for (const auto& [name, entry] : old)
    if (!now.count(name)) groups["INI entries removed:"].push_back(file + " " + entry.first);
}

}  // namespace

std::string RegistryValueText(uint32_t type, const std::string& bytes) {
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  if (type == kString || type == kExpandString) {
    std::string text(data.begin(), data.end());
    size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return (type == kExpandString ? "expand:\"" : "\"") + text + "\"";
  }
  char number[32];
  if (type == kDword && data.size() == 4) {
    uint32_t dword = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    snprintf(number, sizeof number, "dword:%08x", dword);
    return number;
  }
  snprintf(number, sizeof number, "hex(%u):", type);
  std::string text = number;
  for (size_t i = 0; i < data.size(); ++i) {
    snprintf(number, sizeof number, i ? ",%02x" : "%02x", data[i]);
    text += number;
  }
  return text;
}

Snapshot Take(const std::vector<Drive>& drives) {
  Snapshot snapshot;
  for (const Drive& drive : drives) AddFiles(drive, &snapshot);
  for (const host::RegistryRoot& root : host::kRegistryRoots) {
    const std::shared_ptr<host::RegistryKey>* key = host::RegistryRootKey(root.handle);
    if (key && *key) AddKey(**key, &snapshot);
  }
  return snapshot;
}

std::vector<std::string> Compare(const Snapshot& before, const Snapshot& after) {
  // The groups in the order a reader looks for them.
  Groups groups;
  for (const char* title :
       {"files created:", "files replaced:", "files deleted:", "directories created:",
        "directories deleted:", "registry keys added:", "registry keys removed:",
        "registry values added:", "registry values changed:", "registry values removed:",
        "INI entries written:", "INI entries removed:"})
    groups[title];

  for (const auto& [path, file] : after.files) {
    bool directory = path.back() == '\\';
    auto was = before.files.find(path);
    if (was == before.files.end()) {
      groups[directory ? "directories created:" : "files created:"].push_back(path);
      if (!file.iniText.empty()) CompareIni(path, "", file.iniText, groups);
    } else if (!directory && (was->second.size != file.size || was->second.hash != file.hash)) {
      groups["files replaced:"].push_back(path);
      if (IsIniName(path)) CompareIni(path, was->second.iniText, file.iniText, groups);
    }
  }
  for (const auto& [path, file] : before.files) {
    if (after.files.count(path)) continue;
    groups[path.back() == '\\' ? "directories deleted:" : "files deleted:"].push_back(path);
  }

  for (const auto& [name, path] : after.keys)
    if (!before.keys.count(name)) groups["registry keys added:"].push_back(path);
  for (const auto& [name, path] : before.keys)
    if (!after.keys.count(name)) groups["registry keys removed:"].push_back(path);
  for (const auto& [name, value] : after.values) {
    auto was = before.values.find(name);
    if (was == before.values.end())
      groups["registry values added:"].push_back(value.first + " = " + value.second);
    else if (was->second.second != value.second)
      groups["registry values changed:"].push_back(value.first + " = " + value.second + " (was " +
                                                   was->second.second + ")");
  }
  for (const auto& [name, value] : before.values)
    if (!after.values.count(name))
      groups["registry values removed:"].push_back(value.first + " (was " + value.second + ")");

  std::vector<std::string> lines;
  for (const auto& [title, entries] : groups.list) {
    if (entries.empty()) continue;
    lines.push_back(title);
    for (const std::string& entry : entries) lines.push_back("  " + entry);
  }
  if (lines.empty()) lines.push_back("nothing changed");
  return lines;
}

}  // namespace run
