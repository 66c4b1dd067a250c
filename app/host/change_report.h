// What a run changed in the sandbox and the registry: a snapshot of both before the run and one
// after it, compared. Files are compared by their bytes; INI files (names ending in ".ini") also
// entry by entry, so the report names the entries written; the registry key by key and value by
// value (key and value names without regard to ASCII case, as the registry compares them).
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

namespace run {

// A drive of the sandbox: its letter and the host directory behind it.
struct Drive {
  char letter;
  std::string directory;
};

struct Snapshot {
  struct File {
    uint64_t size = 0;
    uint64_t hash = 0;
    std::string iniText;  // INI files only: their text, for the entry comparison
  };
  // By Windows path ("C:\dir\file"; directories end in a backslash).
  std::map<std::string, File> files;
  // Registry keys by lower-cased full path, with the path as written; values by lower-cased
  // "key\name" with the text the report shows ("HKEY_...\Key\Name = "text"").
  std::map<std::string, std::string> keys;
  std::map<std::string, std::pair<std::string, std::string>> values;
};

// A registry value as the report shows it: "text", expand:"text", dword:0000000a, other types
// as hex(type):bytes.
std::string RegistryValueText(uint32_t type, const std::string& bytes);

// The files and directories of the drives (links are left out), and the host registry.
Snapshot Take(const std::vector<Drive>& drives);

// The report of what changed between `before` and `after`, as groups of lines ("files created:"
// and its entries); empty groups are left out, and "nothing changed" stands for them all.
std::vector<std::string> Compare(const Snapshot& before, const Snapshot& after);

}  // namespace run
