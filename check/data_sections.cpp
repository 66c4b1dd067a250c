// Sections that commands read as data: registry and INI sections (walked entry by entry with
// handlers of their own), version and shortcut sections (read entry by entry by name).
#include "check/sections.h"
#include "check/text_checks.h"
#include "platform/tstring.h"
#include "script/section_runner.h"

namespace check {
namespace {

// Buffers of the readers that read by key.
constexpr size_t kRegistryKeyEntrySize = 256;
// Sizes are in bytes. A 100-byte "inifile" value exceeds these 64, so it is reported as cut, and
// the checks that follow see only the part that was read.
constexpr size_t kIniTargetSize = 64;
constexpr size_t kVersionEntrySize = 261;
constexpr size_t kLinkEntrySize = 261;

// The entry `key` read into `bufferSize` bytes; reports a missing one as `missing` when that is
// not empty. Null when absent.
const Entry* ReadKey(Context& context, const Section& section, const char* key, size_t bufferSize,
                     std::string* value, const std::string& missing) {
  // The look-up ignores letter case, so the entry found may be spelt "Key" where "key" was asked
  // for. Callers that quote the entry's own key show the script's spelling.
  const Entry* entry = FindEntry(section, key);
  if (!entry) {
    if (!missing.empty()) context.report.Error(context.script.LineOf(section), missing);
    return nullptr;
  }
  ValueRead read = ReadInto(entry->value, bufferSize);
  // A cut does not end the reading: the shortened text is still returned and checked, since that
  // is what the command goes on with.
  if (read.cut) ReportCut(context, *entry, bufferSize);
  *value = read.text;
  return entry;
}

TextSite ValueSite(Context& context, const Entry& entry) {
  return TextSite{context.script.LineOf(entry), ValueOf(entry)};
}

// A fixed key spelt in another letter case: found by the look-up, yet not skipped by the walk.
void WarnSpelling(Context& context, const Entry& entry, const char* word,
                  const std::string& effect) {
  // Warns for "Key" against "key", but not for "key" itself, nor for "keys", which is another word
  // altogether.
  if (entry.key != word && EqualsNoCase(entry.key.c_str(), word))
    context.report.Warning(context.script.LineOf(entry), Quote(entry.key) + " " + effect +
                                                             "; only " + Quote(word) +
                                                             " in lower case is a fixed entry");
}

// The entries the section runner hands its handler, each once.
template <class Visit>
void ForWalked(const Section& section, Visit visit) {
  // Entries past this count never reach the visitor, and of several entries with one key only the
  // first does. Both limits follow the runner, so no finding is made about an entry it would not
  // hand over.
  size_t walked = EntriesWalked(section);
  for (size_t i = 0; i < walked; ++i)
    if (IsFirstOfKey(section, section.entries[i])) visit(section.entries[i]);
}

}  // namespace

// Reads the section in two ways, as the command does: "key" is fetched by name into its own
// buffer, then the walk takes the remaining entries as values to write. A missing "key" is
// reported without ending the check, so faults in the values show up in the same run.
void CheckRegistrySection(Context& context, const Section& section) {
  std::string key;
  if (const Entry* entry =
          ReadKey(context, section, "key", kRegistryKeyEntrySize, &key,
                  "the registry section " + Bracketed(section.name) +
                      " has no \"key\" entry: the \"registry\" command that names it fails")) {
    CheckText(context, key, Expansion::kVars, ValueSite(context, *entry));
    CheckRegistryPath(context, key, false, ValueSite(context, *entry));
  }
  ForWalked(section, [&](const Entry& entry) {
    int line = context.script.LineOf(entry);
    // The cut is looked for before the fixed entries are left out, so an overlong "root" or "key"
    // is reported for the walk's buffer too, whatever the read by name has found.
    ValueRead read = RunnerValue(section, entry);
    if (read.cut) ReportCut(context, entry, kEntryValueSize);
    // The comparison is exact. An entry spelt "Key" passes it, gets the spelling warning below and
    // is then checked like any other value, because the walk writes it.
    if (entry.key == "root" || entry.key == "key") return;
    WarnSpelling(context, entry, "key", "names the key and is also written into it as a value");
    WarnSpelling(context, entry, "root", "is written as a value");
    WarnSpelling(context, entry, "default", "writes a value of that name, not the unnamed value");
    // The entry's key is the name of the value to write and is expanded as well, so it is checked
    // as a text of its own, with a site that names the key and not the value.
    CheckText(context, entry.key, Expansion::kVars, TextSite{line, KeyOf(entry)});
    CheckText(context, read.text, Expansion::kVars, ValueSite(context, entry));
  });
}

void CheckIniSection(Context& context, const Section& section) {
  std::string file, target;
  if (const Entry* entry = ReadKey(context, section, "inifile", kIniTargetSize, &file,
                                   "the INI section " + Bracketed(section.name) +
                                       " has no \"inifile\" entry: the \"ini\" command that "
                                       "names it fails")) {
    CheckText(context, file, Expansion::kFull, ValueSite(context, *entry));
  }
  bool writes = false;
  // Tells whether the walk has anything to write. With only "inifile" present it stays false, and
  // a missing "section" then draws no warning, because no entry would land in the wrong place.
  for (const Entry& entry : section.entries)
    writes |= entry.key != "inifile" && entry.key != "section";
  // The empty message keeps ReadKey silent about a missing entry; the branch below decides whether
  // its absence matters.
  if (const Entry* entry = ReadKey(context, section, "section", kIniTargetSize, &target, "")) {
    CheckText(context, target, Expansion::kRefs, ValueSite(context, *entry));
  } else if (writes) {
    // Windows documents an empty section name as a name like any other; Wine does not.
    context.report.Warning(context.script.LineOf(section),
                           "the INI section " + Bracketed(section.name) +
                               " has no \"section\" entry: its entries are written into the "
                               "section \"[]\" (under Wine, above the file's first section)");
  }
  ForWalked(section, [&](const Entry& entry) {
    int line = context.script.LineOf(entry);
    // Only the exact lower-case spellings are left out. "Section" goes on to the warnings and is
    // checked as an entry written to the file.
    if (entry.key == "inifile" || entry.key == "section") return;
    ValueRead read = RunnerValue(section, entry);
    if (read.cut) ReportCut(context, entry, kEntryValueSize);
    WarnSpelling(context, entry, "inifile", "names the file and is also written into it");
    WarnSpelling(context, entry, "section", "names the section and is also written into it");
    CheckText(context, entry.key, Expansion::kVars, TextSite{line, KeyOf(entry)});
    CheckText(context, read.text, Expansion::kVars, ValueSite(context, entry));
  });
}

void CheckVersionSection(Context& context, const Section& section) {
  // Each absent entry makes a finding of its own, so a section lacking all three gets three errors
  // at its line.
  for (const char* key : {"company", "product", "version"}) {
    std::string value;
    std::string missing = "the version section " + Bracketed(section.name) + " has no " +
                          Quote(key) + " entry: the \"version\" command that names it fails";
    if (const Entry* entry = ReadKey(context, section, key, kVersionEntrySize, &value, missing))
      CheckText(context, value, Expansion::kRefs, ValueSite(context, *entry));
  }
  for (const char* outcome : {"ok", "other_version", "already_installed"}) {
    std::string value;
    if (const Entry* entry = ReadKey(context, section, outcome, kVersionEntrySize, &value, "")) {
      // The value is taken literally, so a name with references is looked up as it stands. An
      // empty one means that nothing runs for this outcome and is no fault. A section found here
      // is queued as a procedure and checked later.
      context.NameSection(value, kProcedureRole, false, context.script.LineOf(*entry),
                          Quote(entry->key), true);
    }
  }
}

void CheckLinkSection(Context& context, const Section& section) {
  struct Property {
    const char* key;
    Expansion level;
    bool required;
  };
  // The order matters for the output: missing entries are all reported at the section's own line,
  // and findings of one line keep the order in which they were made.
  static const Property kProperties[] = {
      {"source", Expansion::kFull, true}, {"dest", Expansion::kFull, true},
      {"icon", Expansion::kFull, false},  {"workdir", Expansion::kFull, false},
      {"args", Expansion::kRefs, false},  {"desc", Expansion::kRefs, false},
  };
  for (const Property& property : kProperties) {
    std::string value;
    std::string missing = property.required ? "the shortcut section " + Bracketed(section.name) +
                                                  " has no " + Quote(property.key) +
                                                  " entry: the \"link\" command that names it fails"
                                            : std::string();
    const Entry* entry = ReadKey(context, section, property.key, kLinkEntrySize, &value, missing);
    if (!entry) continue;
    // The icon's index follows its last comma, and only the path before it is expanded.
    if (std::string(property.key) == "icon") value = value.substr(0, value.rfind(','));
    // For "app.exe,2" the icon text checked is "app.exe", and for "a,b.ico,0" it is "a,b.ico".
    // Without a comma the whole value is checked.
    CheckText(context, value, property.level, ValueSite(context, *entry));
  }
}

}  // namespace check
