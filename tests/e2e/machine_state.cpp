/*
 * Turns the state of the machine into two sorted maps of text, so that comparing two snapshots is
 * plain string comparison. TakeMachineState fills both maps through two recursive walks, ReadFiles
 * for the Windows drive and ReadKey for the software keys, each adding to the map its caller
 * passes in. DescribeChanges then walks the maps of two snapshots side by side. LeaveOut belongs
 * between these steps and has to be applied to both snapshots, as an entry dropped from one alone
 * is reported as added or removed.
 */
#include "tests/e2e/machine_state.h"

#include <shlobj.h>
#include <stdio.h>
#include <windows.h>

#include <vector>

#include "tests/e2e/installer_run.h"

namespace e2e {

namespace {

std::string WithoutTrailingSlash(std::string path) {
  // GetTempPathA ends its result with a backslash, while ReadFiles builds paths without one; the
  // two compare equal only once it is gone.
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         ToLowerAscii(text.substr(0, prefix.size())) == ToLowerAscii(prefix);
}

std::string ShellFolder(int csidl) {
  char path[MAX_PATH];
  if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return "";
  return WithoutTrailingSlash(path);
}

// Directories the file snapshot does not enter (see machine_state.h).
std::vector<std::string> SkippedDirectories() {
  std::vector<std::string> skipped;
  char temp[MAX_PATH];
  DWORD length = GetTempPathA(MAX_PATH, temp);
  // A result of 0 means failure and one of MAX_PATH or more means the buffer was too small; in
  // both cases temp holds no usable path.
  if (length > 0 && length < MAX_PATH) skipped.push_back(WithoutTrailingSlash(temp));
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_MYMUSIC, CSIDL_MYPICTURES,
                    CSIDL_MYVIDEO, CSIDL_TEMPLATES}) {
    std::string folder = ShellFolder(csidl);
    if (!folder.empty()) skipped.push_back(folder);
  }
  // Downloads has no CSIDL number of its own, so its path is put together from the profile
  // directory.
  std::string profile = ShellFolder(CSIDL_PROFILE);
  if (!profile.empty()) skipped.push_back(profile + "\\Downloads");
  return skipped;
}

// Expects `directory` without a trailing backslash. A directory that cannot be searched keeps the
// "dir" entry its parent's pass gave it and simply has nothing below it, whereas a skipped one
// gets no entry at all.
void ReadFiles(const std::string& directory, const std::vector<std::string>& skipped,
               std::map<std::string, std::string>* files) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = directory + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      bool skip = false;
      // Whole paths are compared, so skipping C:\Temp does not skip C:\Temp2.
      for (const std::string& s : skipped) skip = skip || ToLowerAscii(s) == ToLowerAscii(path);
      if (skip) continue;
      (*files)[path] = "dir";
      ReadFiles(path, skipped, files);
    } else {
      char what[96];
      // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301. The cast must come
      // before the shift, which would otherwise be done in 32 bits.
      unsigned long long size =
          (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      SYSTEMTIME time;
      FileTimeToSystemTime(&found.ftLastWriteTime, &time);
      snprintf(what, sizeof what, "%llu bytes, written %04u-%02u-%02u %02u:%02u:%02u.%03u", size,
               time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
               time.wMilliseconds);
      (*files)[path] = what;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

std::string Hex(const BYTE* bytes, DWORD size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (DWORD i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

// `subkey` is the path to open below `root`, `name` the same key as written in the map. A key's
// entry ends in one backslash and a value's name follows two, so a subkey and a value of the same
// name stay apart.
void ReadKey(HKEY root, const std::string& subkey, const std::string& name,
             std::map<std::string, std::string>* registry) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    (*registry)[name + "\\"] = "key (unreadable)";
    return;
  }
  (*registry)[name + "\\"] = "key";
  // The longest lengths leave out the terminating zero, hence the extra room below. The zeros set
  // here still give small usable buffers if the query fails, and the loops enlarge them on demand.
  DWORD subkeys = 0, longestSubkey = 0, values = 0, longestName = 0, longestData = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values,
                   &longestName, &longestData, nullptr, nullptr);
  std::vector<char> valueName(longestName + 2);
  std::vector<BYTE> data(longestData + 1);
  for (DWORD i = 0;; ++i) {
    // RegEnumValueA overwrites both lengths with what it stored, so they are set back to the full
    // buffer sizes on each pass.
    DWORD nameLength = static_cast<DWORD>(valueName.size());
    DWORD dataLength = static_cast<DWORD>(data.size());
    DWORD type = 0;
    LONG result = RegEnumValueA(key, i, valueName.data(), &nameLength, nullptr, &type, data.data(),
                                &dataLength);
    if (result == ERROR_MORE_DATA) {
      // Changed while being read: read this one again with room enough.
      valueName.resize(valueName.size() * 2 + 256);
      data.resize(data.size() * 2 + 4096);
      // Cancels the loop's ++i so that the same index is read again. At index 0 the unsigned
      // counter wraps round and back to 0.
      --i;
      continue;
    }
    if (result != ERROR_SUCCESS) break;
    (*registry)[name + "\\\\" + std::string(valueName.data(), nameLength)] =
        std::to_string(type) + ":" + Hex(data.data(), dataLength);
  }
  // The names are collected first and the key closed before descending, so one key handle is open
  // at a time however deep the tree is.
  std::vector<std::string> children;
  std::vector<char> child(longestSubkey + 2);
  for (DWORD i = 0;; ++i) {
    DWORD length = static_cast<DWORD>(child.size());
    LONG result = RegEnumKeyExA(key, i, child.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA) {
      child.resize(child.size() * 2 + 256);
      --i;
      continue;
    }
    if (result != ERROR_SUCCESS) break;
    children.emplace_back(child.data(), length);
  }
  RegCloseKey(key);
  for (const std::string& c : children) {
    std::string childName = name + "\\" + c;
    // The full name is compared, so a key called Wine deeper in the tree is still read.
    std::string lower = ToLowerAscii(childName);
    if (lower == "hkcu\\software\\tallowe2e" || lower == "hkcu\\software\\wine" ||
        lower == "hklm\\software\\classes" || lower == "hklm\\software\\wow6432node\\classes" ||
        lower == "hkcu\\software\\classes")
      continue;
    ReadKey(root, subkey + "\\" + c, childName, registry);
  }
}

}  // namespace

MachineState TakeMachineState() {
  MachineState state;
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  // Keeps the drive alone: "C:\Windows" gives "C:", to which ReadFiles adds the backslash.
  std::string drive = std::string(windows, 2);
  ReadFiles(drive, SkippedDirectories(), &state.files);
  ReadKey(HKEY_LOCAL_MACHINE, "Software", "HKLM\\Software", &state.registry);
  ReadKey(HKEY_CURRENT_USER, "Software", "HKCU\\Software", &state.registry);
  return state;
}

namespace {

// Merges two maps that share one sort order, always advancing the side with the smaller key. With
// a, c before and a, b after, an unchanged a prints nothing, then b is smaller than c and gives "+
// b", and the leftover c gives "- c". Keys are compared with letter case, so a file renamed from A
// to a shows as one line of each kind.
void DescribeMapChanges(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after, std::string* out) {
  auto b = before.begin();
  auto a = after.begin();
  while (b != before.end() || a != after.end()) {
    if (a == after.end() || (b != before.end() && b->first < a->first)) {
      *out += "- " + b->first + "  " + b->second + "\n";
      ++b;
    } else if (b == before.end() || a->first < b->first) {
      *out += "+ " + a->first + "  " + a->second + "\n";
      ++a;
    } else {
      if (a->second != b->second)
        *out += "~ " + a->first + "  " + b->second + " -> " + a->second + "\n";
      ++a;
      ++b;
    }
  }
}

}  // namespace

std::string DescribeChanges(const MachineState& before, const MachineState& after) {
  std::string changes;
  DescribeMapChanges(before.files, after.files, &changes);
  DescribeMapChanges(before.registry, after.registry, &changes);
  return changes;
}

void LeaveOut(std::map<std::string, std::string>* entries, const std::string& prefix) {
  // The prefix is plain text, not a path component: "C:\App" also removes "C:\Apple", and an empty
  // prefix removes everything.
  for (auto it = entries->begin(); it != entries->end();) {
    if (StartsWithIgnoringCase(it->first, prefix))
      it = entries->erase(it);
    else
      ++it;
  }
}

}  // namespace e2e
