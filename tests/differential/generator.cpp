// tallow-diffgen: writes random install scripts for the differential test, the same scripts for
// the same seed on every machine.
//
//   tallow-diffgen SEED COUNT OUTDIR [FIRST]
//
// Makes OUTDIR/<FIRST> ... OUTDIR/<FIRST+COUNT-1> (five digits; FIRST defaults to 0), each holding
// script.ini and start/, the files the scratch folder C:\s holds before the run. Every path a
// script writes is inside C:\s and every registry key it writes is below
// CURRENT_USER\Software\TallowDiff, so that a run touches nothing else and both worlds start alike.
// Section calls only go to later sections: every script ends. Constructs that Wine answers
// differently from Windows are never generated (see known_differences).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// splitmix64: small, and the same sequence on every machine and compiler.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <size_t N>
  const char* Pick(const char* const (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

constexpr const char* kTestKey = "CURRENT_USER\\Software\\TallowDiff";

// Names without letters between 'Z' and 'a' (Wine orders subkeys by lower case) and never
// beginning with a dot (Wine hides those).
const char* const kKeyNames[] = {"A", "b", "B2", "k", "Zed", "a b", "x1", "Y"};
const char* const kValueNames[] = {"n1", "N1", "n2", "Path", "v", "a b", ""};
const char* const kVariables[] = {"V1", "V2", "V3", "v1", "D"};
// Short names only (8.3, lower case): a long name would also be found through its short name on
// Windows, which neither Wine nor the runner makes.
const char* const kSourceFiles[] = {"a.txt", "b.txt", "c.dat", "readme", "d.ini", "e.txt"};
const char* const kDirs[] = {"C:\\s\\d1",       "C:\\s\\d2\\x",        "C:\\s\\src",
                             "C:\\s\\src\\sub", "C:\\s\\d1\\deep\\er", "C:\\s\\D1"};
const char* const kCopyPatterns[] = {
    "C:\\s\\src\\*.*",      "C:\\s\\src\\*.txt",    "C:\\s\\src\\?.txt", "C:\\s\\src\\a.txt",
    "C:\\s\\src\\nope.txt", "C:\\s\\src\\sub\\*.*", "C:\\s\\d1\\*.*",    "C:\\s\\src\\*",
    "C:\\s\\src\\A.TXT",    "C:\\s\\src\\a.txt.",   "C:\\s\\src\\*.t?t", "C:\\s\\src\\readme",
    "C:\\s\\src\\b*",       "C:\\s\\src\\*.dat",    "C:\\s\\nope\\*.*",  "C:\\s\\src\\*.ini"};
const char* const kCopyTargets[] = {"C:\\s\\d1", "C:\\s\\d2\\x", "C:\\s\\d1\\",      "C:\\s\\src",
                                    "C:\\s\\D1", "C:\\s\\e",     "C:\\s\\d1\\a.txt", "C:\\s\\f\\g"};
const char* const kDeletions[] = {"C:\\s\\d1",          "C:\\s\\d1\\*.*",    "C:\\s\\src\\a.txt",
                                  "C:\\s\\src\\*.txt",  "C:\\s\\d2",         "C:\\s\\nope",
                                  "C:\\s\\src\\sub",    "C:\\s\\src\\?.dat", "C:\\s\\o.ini",
                                  "C:\\s\\src\\a.txt.", "C:\\s\\L",          "C:\\s\\src\\*.*",
                                  "C:\\s\\D1\\A.TXT",   "C:\\s\\src\\readme"};
const char* const kIniFiles[] = {"C:\\s\\o.ini", "C:\\s\\d1\\p.ini", "C:\\s\\O.INI",
                                 "C:\\s\\src\\d.ini"};
// Never empty, not even through a variable (see known_differences).
const char* const kIniSections[] = {"s", "S", " s ", "Opt", "two words", "s%V1%", "t"};
const char* const kIniKeys[] = {"k", "K", "k2", "Key", "%V2%", "a b"};
const char* const kLinkFiles[] = {"C:\\s\\L\\a.lnk", "C:\\s\\L\\b.lnk", "C:\\s\\m\\n\\c.lnk",
                                  "C:\\s\\L\\noext", "C:\\s\\L\\A.LNK"};
// Relative ones too: both make them full against the current directory (C:\\).
const char* const kLinkTargets[] = {"C:\\s\\src\\a.txt",
                                    "C:\\s\\t.exe",
                                    "C:\\Program Files\\x.exe",
                                    "C:\\s\\src",
                                    "C:\\s\\%V1%",
                                    "C:\\s\\<^C:\\s\\o.ini{s}k>",
                                    "a b",
                                    "s\\src\\..\\t.exe",
                                    "c:/s/src/a.txt.",
                                    "C:\\s\\src\\"};
const char* const kCaseLabels[] = {"one", "Two", "two", "%V2%", "x y", "", "1"};

std::string Join(const std::string& a, const std::string& b) {
  return a + "\\" + b;
}

// An INI file of the scratch folder; now and then one in a folder that does not exist, whose
// writes fail.
std::string IniFile(Random& random) {
  return random.Chance(5) ? "C:\\s\\nodir\\q.ini" : random.Pick(kIniFiles);
}

// A text that may need expanding: plain words, variables, references to the test key and to INI
// files, number notation. One in about twelve is one an expansion may fail on (an undefined
// variable, a lone '%' or '<', a registry value that may be missing), so that most entries run
// and the statuses still vary.
std::string Text(Random& random, int depth = 0) {
  if (random.Chance(8)) {
    switch (random.Below(4)) {
      case 0:
        return "%Undefined%";
      case 1:
        return random.Chance(50) ? "100%" : "x<y";
      case 2:
        return std::string("<") + kTestKey + "\\" + random.Pick(kKeyNames) + "\\>";
      default:
        return std::string("<") + kTestKey + "\\" + random.Pick(kKeyNames) + "\\" +
               random.Pick(kValueNames) + ">";
    }
  }
  if (random.Chance(10)) {
    // What the profile reader and the number notation make of quotes, blanks and odd numbers.
    const char* const odd[] = {"'q'",      "\"dq\"", "\"\"two\"\"", "\"",           " spaced  ",
                               "#  12abc", "#",      "#4294967297", "#-2147483649", "C:\\s\\d1\\",
                               "a=b",      "{s}",    "x;y"};
    // A value longer than the 255 characters the reader keeps.
    if (random.Chance(8)) return std::string(250, 'w') + "%V1%" + std::string(20, 'z');
    return random.Pick(odd);
  }
  switch (random.Below(depth > 0 ? 10 : 15)) {
    case 0:
      return "one";
    case 1:
      return "Two";
    case 2:
      return "a b";
    case 3:
      return "C:\\s\\d1";
    case 4:
      return "#" + std::to_string(random.Below(200) - 50);
    case 5:
      return "##x";
    case 6:
      return "";
    case 7:
    case 8:
      return std::string("%") + random.Pick(kVariables) + "%";
    case 9:
      return "x";
    case 10:
      return std::string("<") + kTestKey + "\\A\\n1>";
    case 11:
      return std::string("<") + kTestKey + "\\>";
    case 12:
      return std::string("<^") + IniFile(random) + "{" + random.Pick(kIniSections) + "}" +
             random.Pick(kIniKeys) + ">";
    case 13:
      return Text(random, depth + 1) + Text(random, depth + 1);
    default:
      return std::string("%") + random.Pick(kVariables) + "%\\" + Text(random, depth + 1);
  }
}

std::string RegistryKey(Random& random) {
  std::string key = kTestKey;
  int levels = random.Below(3);
  for (int i = 0; i < levels; ++i) key = Join(key, random.Pick(kKeyNames));
  if (random.Chance(10)) key += std::string("\\%") + random.Pick(kVariables) + "%";
  return key;
}

// The keys the prologue makes: most value writes and first-subkey references go to one of them,
// so that they succeed unless the script deleted it.
const char* const kMadeKeys[] = {"", "\\A", "\\b", "\\b\\k", "\\Zed"};

std::string MadeKey(Random& random) {
  return random.Chance(80) ? kTestKey + std::string(random.Pick(kMadeKeys)) : RegistryKey(random);
}

struct Script {
  std::vector<std::string> procedures;  // index 0 is main
  std::vector<std::string> bodies;      // entries of each procedure
  std::string dataSections;             // cases, registry, ini and link sections
  int dataCount = 0;
};

class Writer {
 public:
  Writer(Random& random, Script& script) : random_(random), script_(script) {}

  // Entries for procedure `index`; calls go only to later procedures.
  std::string Body(int index) {
    std::string body;
    int entries = 1 + random_.Below(8);
    for (int i = 0; i < entries; ++i) body += Entry(index) + "\n";
    return body;
  }

 private:
  std::string Later(int index) {
    int count = static_cast<int>(script_.procedures.size());
    if (index + 1 >= count) return "";
    return script_.procedures[index + 1 + random_.Below(count - index - 1)];
  }

  std::string Numbered(const char* word) { return word + std::to_string(++counter_); }

  std::string NewDataSection(const std::string& kind, const std::string& entries) {
    std::string name = kind + std::to_string(++script_.dataCount);
    script_.dataSections += "\n[" + name + "]\n" + entries;
    return name;
  }

  std::string Entry(int index) {
    std::string later = Later(index);
    switch (random_.Below(later.empty() ? 17 : 22)) {
      case 0:
      case 1:
        return std::string("%") + random_.Pick(kVariables) + "=" + Text(random_);
      case 2:
        return "#" + Join(MadeKey(random_), random_.Pick(kValueNames)) + "=" + Text(random_);
      case 3:
        return Numbered("regaddkey") + "=" + RegistryKey(random_);
      case 4:
        return Numbered(random_.Chance(50) ? "regdelkey" : "RegDelKey") + "=" +
               RegistryKey(random_);
      case 5:
        return std::string("^") + IniFile(random_) + "{" + random_.Pick(kIniSections) + "}" +
               random_.Pick(kIniKeys) + "=" + Text(random_);
      case 6:
        return std::string(":") + random_.Pick(kCopyPatterns) + "=" + random_.Pick(kCopyTargets);
      case 7:
        return Numbered("filedel") + "=" + random_.Pick(kDeletions);
      case 8:
        return std::string("&") + random_.Pick(kLinkTargets) + "=" + random_.Pick(kLinkFiles);
      case 9:
        return Numbered("link") + "=" + LinkSection();
      case 10:
        return Numbered("registry") + "=" + RegistrySection();
      case 11:
        return Numbered("ini") + "=" + IniSection();
      case 12:
        return std::string("#") + MadeKey(random_) + "\\" + random_.Pick(kValueNames) + "=" + "<" +
               MadeKey(random_) + "\\>";
      case 13:
        return random_.Chance(15) ? Numbered("abort") + "=x" : Numbered("unknown") + "=y";
      case 14:
        return std::string("^") + IniFile(random_) + "{" + random_.Pick(kIniSections) + "}" +
               Text(random_) + "=" + random_.Pick(kCaseLabels);
      case 15:
        return std::string("%") + random_.Pick(kVariables) + "=" + random_.Pick(kCaseLabels);
      case 16:
        return Numbered("regaddkey") + "=" + RegistryKey(random_) + "\\" + Text(random_, 1);
      case 17:
        return Numbered("sub") + "=" + later;
      case 18:
        return Numbered("error") + "=" + later;
      case 19:
        return std::string("?") + random_.Pick(kVariables) + ":" + random_.Pick(kCaseLabels) + "=" +
               later;
      case 20:
        return std::string("?") + random_.Pick(kVariables) + "=" + CasesSection(index);
      default:
        return Numbered("sub") + "=" + (random_.Chance(80) ? later : "missing");
    }
  }

  std::string CasesSection(int index) {
    std::string entries;
    int count = 1 + random_.Below(4);
    for (int i = 0; i < count; ++i) {
      std::string label = random_.Chance(20) ? "*" : random_.Pick(kCaseLabels);
      if (label.empty()) label = "e" + std::to_string(i);
      entries += label + "=" + Later(index) + "\n";
    }
    return NewDataSection("cases", entries);
  }

  std::string RegistrySection() {
    std::string entries;
    if (random_.Chance(90)) entries += "key=" + RegistryKey(random_) + "\n";
    int count = random_.Below(5);
    for (int i = 0; i < count; ++i) {
      switch (random_.Below(5)) {
        case 0:
          entries += "delete" + std::to_string(i) + "=" + random_.Pick(kValueNames) + "\n";
          break;
        case 1:
          entries += "default=" + Text(random_) + "\n";
          break;
        default: {
          std::string name = random_.Pick(kValueNames);
          if (name.empty() || name == "a b") name = "w" + std::to_string(i);
          entries += name + "=" + Text(random_) + "\n";
        }
      }
    }
    return NewDataSection("reg", entries);
  }

  std::string IniSection() {
    std::string entries;
    if (random_.Chance(90)) entries += std::string("inifile=") + IniFile(random_) + "\n";
    entries += std::string("section=") + random_.Pick(kIniSections) + "\n";
    int count = random_.Below(4);
    for (int i = 0; i < count; ++i)
      entries += "e" + std::to_string(i) + random_.Pick(kIniKeys) + "=" + Text(random_) + "\n";
    return NewDataSection("ini", entries);
  }

  std::string LinkSection() {
    std::string entries;
    if (random_.Chance(90)) entries += std::string("source=") + random_.Pick(kLinkTargets) + "\n";
    if (random_.Chance(90)) entries += std::string("dest=") + random_.Pick(kLinkFiles) + "\n";
    if (random_.Chance(40))
      entries += "icon=C:\\s\\src\\a.txt," + std::to_string(random_.Below(4)) + "\n";
    if (random_.Chance(40)) entries += std::string("workdir=") + random_.Pick(kDirs) + "\n";
    if (random_.Chance(40)) entries += "args=" + Text(random_) + "\n";
    if (random_.Chance(40)) entries += "desc=" + Text(random_) + "\n";
    return NewDataSection("lnk", entries);
  }

  Random& random_;
  Script& script_;
  int counter_ = 0;
};

// The start of main: every variable set to a plain text, the test key with one value, and often
// an error section, so that most entries after it can run.
std::string Prologue(Random& random, const Script& script) {
  const char* const plain[] = {"one", "Two", "a b", "x", "C:\\s\\d1", "#7", ""};
  std::string text;
  for (const char* name : kVariables) {
    if (random.Chance(90)) text += std::string("%") + name + "=" + random.Pick(plain) + "\n";
  }
  text += std::string("regaddkey0=") + kTestKey + "\\A\n";
  text += std::string("regaddkey00=") + kTestKey + "\\b\\k\n";
  text += std::string("regaddkey000=") + kTestKey + "\\Zed\n";
  text += std::string("#") + kTestKey + "\\A\\n1=" + random.Pick(plain) + "\n";
  if (random.Chance(85))
    text += "error0=" +
            script.procedures[1 + random.Below(static_cast<int>(script.procedures.size()) - 1)] +
            "\n";
  return text;
}

std::string MakeScript(Random& random) {
  Script script;
  script.procedures.push_back("main");
  int procedures = 1 + random.Below(5);
  for (int i = 1; i <= procedures; ++i) script.procedures.push_back("p" + std::to_string(i));
  Writer writer(random, script);
  std::string text = "[main]\n" + Prologue(random, script) + writer.Body(0);
  for (size_t i = 1; i < script.procedures.size(); ++i)
    text += "\n[" + script.procedures[i] + "]\n" + writer.Body(static_cast<int>(i));
  return text + script.dataSections;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}

// The files C:\s holds before the run: a few sources, an INI file with sections, sometimes an
// existing destination.
bool MakeStartFiles(Random& random, const std::string& start) {
  for (const char* dir : {"", "/src", "/src/sub"})
    if (mkdir((start + dir).c_str(), 0755) != 0) return false;
  for (const char* name : kSourceFiles) {
    if (random.Chance(15)) continue;
    std::string bytes = std::string(name) + " " + std::to_string(random.Below(1000)) + "\r\n";
    if (std::string(name) == "d.ini") bytes = "[s]\r\nk=from d\r\n[Opt]\r\nKey=1\r\n";
    if (!WriteFile(start + "/src/" + name, bytes)) return false;
  }
  if (!WriteFile(start + "/src/sub/d.txt", "deep\r\n")) return false;
  if (random.Chance(60) &&
      !WriteFile(start + "/o.ini", "; made before\r\n[s]\r\nk=before\r\n[t]\r\nx=1\r\n"))
    return false;
  if (random.Chance(30)) {
    if (mkdir((start + "/d1").c_str(), 0755) != 0) return false;
    if (!WriteFile(start + "/d1/a.txt", "older\r\n")) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    fprintf(stderr, "usage: tallow-diffgen SEED COUNT OUTDIR [FIRST]\n");
    return 2;
  }
  uint64_t seed = strtoull(argv[1], nullptr, 10);
  long count = strtol(argv[2], nullptr, 10);
  std::string out = argv[3];
  long first = argc == 5 ? strtol(argv[4], nullptr, 10) : 0;
  mkdir(out.c_str(), 0755);
  for (long n = first; n < first + count; ++n) {
    // Each script has its own stream, so script n is the same whatever COUNT is.
    Random random(seed * 1000003u + static_cast<uint64_t>(n));
    random.Next();
    char name[24];
    snprintf(name, sizeof name, "%05ld", n);
    std::string dir = out + "/" + name;
    if (mkdir(dir.c_str(), 0755) != 0 || !MakeStartFiles(random, dir + "/start") ||
        !WriteFile(dir + "/script.ini", MakeScript(random))) {
      fprintf(stderr, "tallow-diffgen: cannot write %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
