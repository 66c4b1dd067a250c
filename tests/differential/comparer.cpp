// tallow-diffcmp: compares what one script did under tallow-run with what it did under tallow.exe
// in Wine, and prints each difference.
//
//   tallow-diffcmp CASEDIR...
//
// A case directory holds, from the host run: host.out (tallow-run's report, whose "exit code"
// line is read), host.log (transcript), host.reg (the registry, REGEDIT4) and host/C/s (the
// scratch folder); from the Wine run: wine.exit, wine.log, wine.reg.txt (diff_driver's dump of
// the test key) and wine_s. Compared: the exit code, the transcript line by line, the registry
// below HKCU\Software\TallowDiff, and the scratch folder's tree (names, and the size and a hash of
// each file's bytes; INI files by their parsed entries; shortcut files by their properties).
//
// Exit status: 0 when every case agrees, 1 when one differs, 2 when a case cannot be read.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/host_platform.h"
#include "platform/host/registry_tree.h"
#include "platform/host/shell_link_file.h"

namespace {

using Lines = std::vector<std::string>;

bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

Lines SplitLines(const std::string& text) {
  Lines lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

std::string Hex(const uint8_t* data, size_t size) {
  std::string text;
  char byte[4];
  for (size_t i = 0; i < size; ++i) {
    snprintf(byte, sizeof byte, " %02x", data[i]);
    text += byte;
  }
  return text;
}

// The registry lines as diff_driver writes them.
void DumpHostKey(const host::RegistryKey& key, const std::string& path, Lines* lines) {
  lines->push_back("[" + path + "]");
  for (const host::RegistryValue& value : key.values) {
    lines->push_back("[" + path + "] " + (value.name.empty() ? "@" : value.name) + " = type " +
                     std::to_string(value.type) + ":" + Hex(value.data.data(), value.data.size()));
  }
  for (const auto& subkey : key.subkeys) DumpHostKey(*subkey, path + "\\" + subkey->name, lines);
}

bool HostRegistry(const std::string& regFile, Lines* lines) {
  host::ClearRegistryTree();
  if (!host::LoadRegFile(regFile)) return false;
  host::RegistryKey* user = host::RegistryRootByName("HKEY_CURRENT_USER");
  host::RegistryKey* software = user ? user->FindSubkey("Software") : nullptr;
  host::RegistryKey* key = software ? software->FindSubkey("TallowDiff") : nullptr;
  if (key) DumpHostKey(*key, "TallowDiff", lines);
  return true;
}

bool EndsWithIni(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return tail == ".ini";
}

// An INI file as the profile functions read it: sections and entries, blanks around names and
// values dropped, comments and lines without '=' left out.
void IniEntries(const std::string& path, const std::string& bytes, Lines* lines) {
  std::string section = "(before any section)";
  for (const std::string& raw : SplitLines(bytes)) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      section = "[" +
                Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)) +
                "]";
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    lines->push_back(path + " " + section + " " + Trim(line.substr(0, equals)) + "=" +
                     Trim(line.substr(equals + 1)));
  }
}

uint32_t Fnv1a(const std::string& bytes) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
}

// Every entry of the tree, as "path: what", sorted by path.
void Tree(const std::string& root, const std::string& relative, Lines* lines) {
  DIR* dir = opendir((root + relative).c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  // Shown as Windows paths; `relative` is the host's.
  for (const std::string& name : names) {
    std::string hostPath = root + relative + "/" + name;
    std::string path = "C:\\s" + relative + "/" + name;
    for (char& c : path) c = c == '/' ? '\\' : c;
    struct stat info;
    if (lstat(hostPath.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      lines->push_back(path + ": directory");
      Tree(root, relative + "/" + name, lines);
      continue;
    }
    std::string bytes;
    ReadFile(hostPath, &bytes);
    host::ShellLinkProperties link;
    if (EndsWithIni(name)) {
      lines->push_back(path + ": INI file");
      IniEntries(path, bytes, lines);
    } else if (host::ReadShellLink(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size(), &link) == host::kShellLinkOk) {
      lines->push_back(path + ": shortcut to \"" + link.target + "\" args \"" + link.arguments +
                       "\" in \"" + link.workingDirectory + "\" desc \"" + link.description +
                       "\" icon \"" + link.iconPath + "\"," + std::to_string(link.iconIndex));
    } else {
      char what[64];
      snprintf(what, sizeof what, ": %zu bytes, hash %08x", bytes.size(), Fnv1a(bytes));
      lines->push_back(path + what);
    }
  }
}

std::string ExitLine(const std::string& text) {
  for (const std::string& line : SplitLines(text)) {
    if (line.compare(0, 10, "exit code ") == 0) {
      size_t colon = line.find(':');
      return line.substr(0, colon);
    }
  }
  return "(no exit code)";
}

// Prints the lines that only one side has (both lists sorted), or for a transcript, where the
// two part and a few lines after.
bool CompareSets(const char* what, Lines host, Lines wine, std::string* report) {
  std::sort(host.begin(), host.end());
  std::sort(wine.begin(), wine.end());
  if (host == wine) return true;
  Lines onlyHost, onlyWine;
  std::set_difference(host.begin(), host.end(), wine.begin(), wine.end(),
                      std::back_inserter(onlyHost));
  std::set_difference(wine.begin(), wine.end(), host.begin(), host.end(),
                      std::back_inserter(onlyWine));
  *report += std::string("  ") + what + " differs:\n";
  for (const std::string& line : onlyHost) *report += "    host only: " + line + "\n";
  for (const std::string& line : onlyWine) *report += "    wine only: " + line + "\n";
  return false;
}

bool CompareSequences(const char* what, const Lines& host, const Lines& wine, std::string* report) {
  if (host == wine) return true;
  size_t first = 0;
  while (first < host.size() && first < wine.size() && host[first] == wine[first]) ++first;
  *report += std::string("  ") + what + " differs from line " + std::to_string(first + 1) + ":\n";
  for (size_t i = first; i < host.size() && i < first + 4; ++i)
    *report += "    host: " + host[i] + "\n";
  for (size_t i = first; i < wine.size() && i < first + 4; ++i)
    *report += "    wine: " + wine[i] + "\n";
  return false;
}

// 0 the case agrees, 1 it differs, 2 it cannot be read.
int CompareCase(const std::string& dir) {
  std::string hostOut, hostLog, wineExit, wineLog, wineReg;
  if (!ReadFile(dir + "/host.out", &hostOut) || !ReadFile(dir + "/wine.exit", &wineExit) ||
      !ReadFile(dir + "/wine.reg.txt", &wineReg)) {
    printf("%s: outcome missing (host.out, wine.exit or wine.reg.txt)\n", dir.c_str());
    return 2;
  }
  ReadFile(dir + "/host.log", &hostLog);
  ReadFile(dir + "/wine.log", &wineLog);
  Lines hostRegistry;
  if (!HostRegistry(dir + "/host.reg", &hostRegistry)) {
    printf("%s: host.reg cannot be read\n", dir.c_str());
    return 2;
  }
  Lines hostTree, wineTree;
  Tree(dir + "/host/C/s", "", &hostTree);
  Tree(dir + "/wine_s", "", &wineTree);

  std::string report;
  bool same = CompareSequences("exit code", {ExitLine(hostOut)}, SplitLines(wineExit), &report);
  same = CompareSequences("transcript", SplitLines(hostLog), SplitLines(wineLog), &report) && same;
  same = CompareSets("registry", hostRegistry, SplitLines(wineReg), &report) && same;
  same = CompareSets("files", hostTree, wineTree, &report) && same;
  if (same) return 0;
  printf("%s differs:\n%s", dir.c_str(), report.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: tallow-diffcmp CASEDIR...\n");
    return 2;
  }
  int worst = 0;
  for (int i = 1; i < argc; ++i) worst = std::max(worst, CompareCase(argv[i]));
  return worst;
}
