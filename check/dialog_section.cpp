// Dialog sections: the template, the control entries the dialog fills and reads back, and the
// sections its "run", "button" and "ok" entries name.
#include <string.h>

#include "check/nearest.h"
#include "check/sections.h"
#include "check/text_checks.h"
#include "dialogs/control_entries.h"
#include "dialogs/install_dialog_logic.h"
#include "platform/tstring.h"
#include "script/section_runner.h"

namespace check {
namespace {

// The fields of each control entry that the read-back needs, as the read-back parses them.
void CheckControlEntry(Context& context, const Entry& entry, const std::string& value,
                       ControlKind kind) {
  int line = context.script.LineOf(entry);
  const char* form = kind == ControlKind::kText       ? "VAR, TEXT"
                     : kind == ControlKind::kCheckBox ? "STATE, VAR, TEXT"
                                                      : "SELECT, VAR, TEXT";
  // Brings the three forms to one shape, with the variable as the first field. From "1, LANG,
  // English" the state is dropped and " LANG, English" is left. If that first comma is missing,
  // the text becomes empty, so the test below reports both cases with one message.
  std::string fields = value;
  if (kind != ControlKind::kText) {
    size_t comma = fields.find(',');
    fields = comma == std::string::npos ? std::string() : fields.substr(comma + 1);
  }
  size_t comma = fields.find(',');
  if (comma == std::string::npos) {
    context.report.Error(
        line,
        ValueOf(entry) + " lacks the commas of " + Quote(form) + ": " + Quote(value) + "; " +
            (kind == ControlKind::kCheckBox ? "reading the dialog back stops at this entry"
                                            : "filling the dialog and reading it back stop at this "
                                              "entry"));
    return;
  }
  // Trims blanks around the name. In " LANG, English" the name begins at 1, the comma is at 5 and
  // the last letter at 4, which gives "LANG". If only blanks stand before the comma, or nothing
  // does, begin is not below comma and the name is empty; this also covers a comma at 0, where
  // comma - 1 wraps around.
  size_t begin = fields.find_first_not_of(' ');
  size_t end = fields.find_last_not_of(' ', comma - 1);
  std::string name = begin < comma && end != std::string::npos && end >= begin
                         ? fields.substr(begin, end - begin + 1)
                         : std::string();
  if (IsBuiltin(name)) {
    context.report.Error(line, ValueOf(entry) +
                                   " reads the control back into the read-only "
                                   "built-in " +
                                   Quote(name) + ": the read-back fails and stops there");
    return;
  }
  // Null because the user decides what the control holds. The variable now counts as assigned, but
  // a "resid" built from it can no longer be judged by its values.
  context.AssignVariable(name, nullptr);
}

// "button%i" and "ok%i" are looked up as printf writes the number: no sign for a positive
// one, no leading zeros, no blanks.
bool IsPrintedNumber(const std::string& text) {
  // Printing the number again and comparing settles the spelling: "4" comes back as "4", while
  // "04" and "4x" cannot and are refused.
  return !text.empty() && text == std::to_string(LeadingNumber(text.c_str()));
}

void CheckNumberedKey(Context& context, const Entry& entry) {
  for (const char* word : {"button", "ok"}) {
    size_t length = strlen(word);
    // The word matches in any letter case, so "Button4" is treated as "button4"; only the number
    // after it has to be exact.
    if (!StartsWithNoCase(entry.key.c_str(), word, length)) continue;
    std::string rest = entry.key.substr(length);
    int line = context.script.LineOf(entry);
    if (IsPrintedNumber(rest)) {
      ValueRead read = ReadInto(entry.value, kDialogEntrySize);
      if (read.cut) ReportCut(context, entry, kDialogEntrySize);
      // An empty value is allowed and names nothing. Otherwise the section is queued as a
      // procedure, since it runs when the control is used.
      context.NameSection(read.text, kProcedureRole, false, line, Quote(entry.key), true);
    } else if (rest.empty() || strchr("0123456789+- \t", rest[0])) {
      // Reached by keys that look like a failed try at a number, such as "button04", "ok +1" or a
      // bare "button". A key like "okay" goes on with a letter, is taken for an unrelated word and
      // draws no warning.
      context.report.Warning(line, "the dialog never reads " + Quote(entry.key) +
                                       ": it looks for " + Quote(std::string(word) + "%i") +
                                       " with the identifier in plain decimal, such as " +
                                       Quote(std::string(word) + "4"));
    }
    return;
  }
}

// "A", "A and B", "A, B and C".
std::string ListNames(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 < names.size() ? ", " : " and ";
    list += Quote(names[i]);
  }
  return list;
}

// Every text `resid` can give from the known values of the variables it refers to; false when
// a variable's values are not all known here.
bool Candidates(const Context& context, const std::string& resid, std::vector<std::string>* out,
                std::vector<std::string>* names) {
  // Limits the texts held at once. With 20 so far, 256 / 20 is 12: a variable with 12 values makes
  // 240 texts, one with 13 is refused. Dividing instead of multiplying keeps the test free of
  // overflow.
  constexpr size_t kMaxCandidates = 256;
  // Starts from one empty text, not from an empty list, because each step below extends the texts
  // already there.
  out->assign(1, std::string());
  size_t at = 0;
  for (;;) {
    size_t open = resid.find('%', at);
    std::string literal =
        resid.substr(at, open == std::string::npos ? std::string::npos : open - at);
    // For "DLG_%LANG%" with the values "de" and "en", this first makes "DLG_"; the loops below
    // turn it into "DLG_de" and "DLG_en". The next round adds the empty rest and returns.
    for (std::string& c : *out) c += literal;
    if (open == std::string::npos) return true;
    size_t close = resid.find('%', open + 1);
    // A "%" without a partner leaves the result open, so the caller makes no finding from it.
    if (close == std::string::npos) return false;
    std::string name = resid.substr(open + 1, close - open - 1);
    std::vector<std::string> values;
    if (!context.KnownValues(name, &values)) return false;
    names->push_back(name);
    // Counted before they are made: a script may assign a variable a hundred thousand values.
    if (!out->empty() && values.size() > kMaxCandidates / out->size()) return false;
    std::vector<std::string> grown;
    for (const std::string& c : *out)
      for (const std::string& v : values) grown.push_back(c + v);
    out->swap(grown);
    at = close + 1;
  }
}

// The controls of the template `resid` names; null when the executable does not carry it.
const std::vector<DialogControl>* Carries(const DialogTemplates& templates,
                                          const std::string& resid) {
  // "#102" is looked up by the number 102, any other text by name.
  if (!resid.empty() && resid[0] == '#')
    return templates.ControlsOfNumber(LeadingNumber(resid.c_str() + 1));
  return templates.ControlsOfName(resid);
}

std::string WhereFrom(const Context& context) {
  return context.options.templatesFile.empty() ? std::string("the installer")
                                               : Quote(context.options.templatesFile);
}

}  // namespace

// Follows the dialog's separate ways of reading: "resid", "run" and the numbered keys are fetched
// by name with one buffer size, while the control entries come from the runner's walk with
// another. That is why the same section is searched by key first and gone through entry by entry
// afterwards.
void CheckDialogSection(Context& context, const Section& section) {
  std::string missing = "the dialog section " + Bracketed(section.name) +
                        " has no \"resid\" entry: it names no template, so the \"dialog\" "
                        "command that names it fails";
  if (const Entry* resid = FindEntry(section, "resid")) {
    ValueRead read = ReadInto(resid->value, kDialogEntrySize);
    if (read.cut) ReportCut(context, *resid, kDialogEntrySize);
    int line = context.script.LineOf(*resid);
    CheckText(context, read.text, Expansion::kVars, TextSite{line, ValueOf(*resid)});
    // Only noted here, not judged: a section still waiting in the queue may assign a variable that
    // the "resid" refers to.
    context.templateUses.push_back(PageUse(section, line, read.text));
  } else {
    context.report.Error(context.script.LineOf(section), missing);
  }
  if (const Entry* run = FindEntry(section, "run")) {
    ValueRead read = ReadInto(run->value, kDialogEntrySize);
    if (read.cut) ReportCut(context, *run, kDialogEntrySize);
    context.NameSection(read.text, kProcedureRole, false, context.script.LineOf(*run),
                        Quote(run->key), true);
  }
  size_t walked = EntriesWalked(section);
  // Goes through all entries, not just the walked ones, because "button4" is looked up by name and
  // counts even behind the walk's limit. Control entries behind that limit are left out further
  // down.
  for (size_t i = 0; i < section.entries.size(); ++i) {
    const Entry& entry = section.entries[i];
    // A later entry with the same key is not the one that is read, so its faults would mislead.
    if (!IsFirstOfKey(section, entry)) continue;
    CheckNumberedKey(context, entry);
    ControlKey control = ReadControlKey(entry.key.c_str());
    if (i >= walked || control.kind == ControlKind::kOther) continue;
    ValueRead read = RunnerValue(section, entry);
    if (read.cut) ReportCut(context, entry, kEntryValueSize);
    int line = context.script.LineOf(entry);
    CheckText(context, read.text, Expansion::kVars, TextSite{line, ValueOf(entry)});
    // These kinds name a variable that is read back, so their fields are parsed too; for the other
    // control kinds the text check is enough.
    if (control.kind == ControlKind::kCheckBox || control.kind == ControlKind::kText ||
        control.kind == ControlKind::kListBox)
      CheckControlEntry(context, entry, read.text, control.kind);
  }
}

// Call this once NextPending has returned false. Earlier, the values of a variable may be
// incomplete, and templates that the script does select would go unjudged.
void CheckTemplates(Context& context) {
  const DialogTemplates* templates = context.options.templates;
  if (!templates) return;
  // Numbers are listed as "#102", the form a "resid" uses, so a suggestion can be copied into the
  // script as it is.
  std::vector<std::string> all = templates->names;
  for (uint16_t n : templates->numbers) all.push_back("#" + std::to_string(n));
  for (const TemplateUse& use : context.templateUses) {
    if (use.resid.empty()) continue;
    // Without a reference the name is final, so a missing template is an error and can get a
    // suggestion.
    if (use.resid.find('%') == std::string::npos) {
      if (const std::vector<DialogControl>* controls = Carries(*templates, use.resid)) {
        CheckProgressControls(context, use, use.resid, *controls);
        continue;
      }
      std::string text = "\"resid\" names the template " + Quote(use.resid) + ", which " +
                         WhereFrom(context) + " does not carry";
      std::string nearest = NearestName(use.resid, all);
      if (!nearest.empty()) text += " (nearest: " + Quote(nearest) + ")";
      context.report.Error(use.line, text);
      continue;
    }
    // Built from variables: judged only over the values the script is seen to give them,
    // and only as a warning, since a run may give them others.
    std::vector<std::string> candidates, names;
    // If the values are not all known, or are too many, nothing is reported: silence here does not
    // mean that the template exists.
    if (!Candidates(context, use.resid, &candidates, &names)) continue;
    // Each text is judged on its own. If "DLG_de" is carried and "DLG_en" is not, the first has
    // its controls checked and the second gets the warning.
    for (const std::string& candidate : candidates) {
      if (const std::vector<DialogControl>* controls = Carries(*templates, candidate)) {
        CheckProgressControls(context, use, candidate, *controls);
        continue;
      }
      context.report.Warning(use.line,
                             "\"resid\" " + Quote(use.resid) + " gives " + Quote(candidate) +
                                 (names.size() > 1 ? " for values the script assigns to "
                                                   : " for a value the script assigns to ") +
                                 ListNames(names) + ", and " + WhereFrom(context) +
                                 " carries no such template");
    }
  }
}

}  // namespace check
