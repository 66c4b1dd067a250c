// What an install may change on the machine, taken as a snapshot to compare before and after:
// the files of the install drive and the registry's software keys, read with the Windows API.
//
// Files: every file and directory below C:\, each with whether it is a directory, its size and
// its last-write time (a file written and written back differs by its time), except
//   - the temporary directory (the tests' scratch directories and media, and where a running
//     uninstaller moves itself to be deleted at restart), and
//   - the user's shell folders that Wine links to the Linux home directory (Desktop,
//     Documents, Downloads, Music, Pictures, Videos, Templates): they lie outside the prefix.
// Registry: every key and value below HKEY_LOCAL_MACHINE\Software (read in the 64-bit view, so
// the 32-bit one is its subkey Wow6432Node) and HKEY_CURRENT_USER\Software, with type and
// data, except
//   - the registered file types and COM classes (HKLM\Software\Classes, its 32-bit view
//     HKLM\Software\Wow6432Node\Classes, HKCU\Software\Classes): nine keys of ten in a fresh
//     prefix, walked in seconds, and nothing the sample writes,
//   - the tests' own keys (HKCU\Software\TallowE2E), and
//   - Wine's own settings and caches (HKCU\Software\Wine): it fills the parameters of its
//     desktop's session when a program first shows a window, and its font cache again when
//     the fonts change.
#pragma once

#include <map>
#include <string>

namespace e2e {

struct MachineState {
  // Path (as found, e.g. "C:\Program Files\X\a.txt") -> "dir" or "<size> bytes, written <time>".
  std::map<std::string, std::string> files;
  // "HKLM\Software\X\" for a key, "HKLM\Software\X\\name" for a value (empty name: the unnamed
  // one) -> "key" or "<type>:<hex bytes>".
  std::map<std::string, std::string> registry;
};

MachineState TakeMachineState();

// The differences, one line each: "+ path what" (only after), "- path what" (only before),
// "~ path before -> after". Empty when the states are equal.
std::string DescribeChanges(const MachineState& before, const MachineState& after);

// Removes the entries whose path starts with `prefix` (letter case ignored): what a test
// expects to differ and checks by itself.
void LeaveOut(std::map<std::string, std::string>* entries, const std::string& prefix);

}  // namespace e2e
