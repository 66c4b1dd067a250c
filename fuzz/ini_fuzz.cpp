// The INI reader: IniDocument's parse, look-ups and edits, and the profile service's reads into
// buffers of every small size (as a memory file, so no disk is involved).
//
// Edits are checked against a second parse: after setting a section's key to a value, the new
// text must give that value for that section and key, and every other section the same entries
// as before.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/host/host_platform.h"
#include "platform/host/ini_document.h"
#include "platform/profile.h"
#include "platform/tstring.h"

namespace {

constexpr const char* kFile = "C:\\fuzz.ini";
constexpr const char* kValue = "fuzzed value";

void Check(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "ini_fuzz: %s\n", what);
  abort();
}

// The entries of every section but `skipped` (its first occurrence), as one text.
std::string OtherEntries(const host::IniDocument& ini, const std::string& skipped,
                         const std::vector<std::string>& names) {
  std::string all;
  // A name is another section's only when it does not find the edited one: a look-up ignores
  // case and the blanks around a name.
  const host::IniDocument::Section* edited = ini.FindSection(skipped.c_str());
  for (const std::string& name : names) {
    const host::IniDocument::Section* section = ini.FindSection(name.c_str());
    if (!section || section == edited) continue;
    all += "[" + name + "]";
    for (const auto& entry : section->entries) all += entry.key + "=" + entry.value + ";";
  }
  return all;
}

// Reads through the profile service into heap buffers of exactly `size` bytes, so that the
// sanitizer sees a byte written past one.
void ReadThroughService(const char* section, const char* key) {
  for (size_t size : {1, 2, 3, 5, 17, 256}) {
    std::vector<char> buffer(size);
    profile::GetString(section, key, buffer.data(), size, kFile);
    Check(memchr(buffer.data(), '\0', size) != nullptr, "a read left its buffer unterminated");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  host::IniDocument ini(text);
  Check(ini.text() == text, "the document does not keep its text");

  host::ResetPlatform();
  // Drive C: lives in memory alone, with no directory on the disk.
  host::MapMemoryDrive('C');
  host::UseMemoryFiles(true);
  Check(host::SetMemoryFile(kFile, text), "the input cannot be put in memory");

  // Section names as the parse found them, in the order of their headers.
  std::vector<std::string> names;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    size_t open = line.find('[');
    size_t close = line.find(']', open + 1);
    if (open != std::string::npos && close != std::string::npos) {
      std::string name = line.substr(open + 1, close - open - 1);
      if (ini.FindSection(name.c_str())) names.push_back(name);
    }
    start = end + 1;
  }

  for (const std::string& name : names) {
    const host::IniDocument::Section* section = ini.FindSection(name.c_str());
    ReadThroughService(name.c_str(), nullptr);
    for (const auto& entry : section->entries) {
      Check(section->Find(entry.key.c_str()) != nullptr, "an entry of a section is not found");
      ReadThroughService(name.c_str(), entry.key.c_str());
    }
  }

  // One edit of each kind, on the first section and its first key (or a new key).
  const char* section = names.empty() ? "new section" : names[0].c_str();
  const host::IniDocument::Section* first = ini.FindSection(section);
  std::string key = first && !first->entries.empty() ? first->entries[0].key : "new key";
  // Names a parse gives back as they are written: printable, without the format's signs (a NUL
  // ends a name where it stands, after the blanks around it were trimmed, so a text holding one
  // can give a name that ends in a blank).
  auto plainName = [](const std::string& name, const char* signs) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
      if (c <= ' ' || strchr(signs, c)) return false;
    }
    return true;
  };
  bool plain =
      text.find('\0') == std::string::npos && plainName(key, "=[];\"'") && plainName(section, "[]");

  host::IniDocument set(ini.WithValue(section, key.c_str(), kValue));
  if (plain) {
    const host::IniDocument::Section* edited = set.FindSection(section);
    Check(edited != nullptr, "the edited section is gone");
    const host::IniDocument::Entry* entry = edited->Find(key.c_str());
    Check(entry != nullptr && entry->value == kValue, "the value set is not read back");
    Check(OtherEntries(set, section, names) == OtherEntries(ini, section, names),
          "setting a value changed another section");
  }
  host::IniDocument withoutEntry(ini.WithoutEntry(section, key.c_str()));
  host::IniDocument withoutSection(ini.WithoutSection(section));
  if (plain) {
    Check(OtherEntries(withoutSection, section, names) == OtherEntries(ini, section, names),
          "deleting a section changed another one");
  }

  profile::WriteString(section, key.c_str(), kValue, kFile);
  profile::WriteString(section, key.c_str(), nullptr, kFile);
  profile::WriteString(section, nullptr, nullptr, kFile);
  host::ResetPlatform();
  return 0;
}
