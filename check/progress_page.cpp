// A page's progress bar and file-name line: a copy moves the bar 4001 (of the progress class)
// and names the file in 4002 only on the page that is running the section that copies.
#include "check/pe_resources.h"
#include "check/sections.h"
#include "check/text_checks.h"
#include "dialogs/control_entries.h"
#include "dialogs/install_dialog_logic.h"
#include "platform/progress.h"
#include "platform/tstring.h"
#include "script/section_runner.h"

namespace check {
namespace {

constexpr const char* kProgressClass = "msctls_progress32";
constexpr const char* kStaticClass = "Static";

// Windows finds a control by identifier as its first one of that identifier.
const DialogControl* FindControl(const std::vector<DialogControl>& controls, int id) {
  for (const DialogControl& control : controls)
    if (control.id == static_cast<uint32_t>(id)) return &control;
  return nullptr;
}

bool NamesASection(const Entry& entry) {
  return !ReadInto(entry.value, kDialogEntrySize).text.empty();
}

// A click runs a "buttonN" section only for a control whose class begins with "Button" or
// "BorBtn": the dialog compares the first six characters of the class.
bool RunsOnClick(const DialogControl& control) {
  std::string start = control.className.substr(0, 6);
  return EqualsNoCase(start.c_str(), "button") || EqualsNoCase(start.c_str(), "borbtn");
}

}  // namespace

TemplateUse PageUse(const Section& section, int line, const std::string& resid) {
  TemplateUse use{line, resid, section.name, false, {}};
  if (const Entry* run = FindEntry(section, "run")) use.runsOnShow = NamesASection(*run);
  for (const Entry& entry : section.entries) {
    if (!StartsWithNoCase(entry.key.c_str(), "button", 6) || !IsFirstOfKey(section, entry))
      continue;
    // Read as printf writes the identifier: plain decimal.
    std::string number = entry.key.substr(6);
    int id = LeadingNumber(number.c_str());
    if (!number.empty() && number == std::to_string(id) && NamesASection(entry))
      use.buttons.insert(id);
  }
  return use;
}

void CheckProgressControls(Context& context, const TemplateUse& use, const std::string& resid,
                           const std::vector<DialogControl>& controls) {
  const DialogControl* bar = FindControl(controls, progress::kBarId);
  if (!bar) return;
  std::string control = " of the template " + Quote(resid) + " is of the class ";
  if (!IsClass(*bar, kProgressClass)) {
    context.report.Warning(use.line, "control 4001" + control + Quote(bar->className) + ", not " +
                                         Quote(kProgressClass) +
                                         ": tallow does not use it, so a copy on this page shows "
                                         "no progress; make it a progress bar or give it another "
                                         "identifier");
    return;
  }
  // A click arrives with the low 16 bits of the clicked control's identifier and its class.
  bool runs = use.runsOnShow;
  for (size_t i = 0; i < controls.size() && !runs; ++i)
    runs = RunsOnClick(controls[i]) && use.buttons.count(static_cast<int>(controls[i].id & 0xFFFF));
  if (!runs)
    context.report.Warning(use.line, "the template " + Quote(resid) +
                                         " has the progress bar 4001, but " +
                                         Bracketed(use.section) +
                                         " runs no section while it shows (no \"run\" entry, "
                                         "no \"buttonN\" entry for a button it has), so the bar "
                                         "never moves; name the section that copies in \"run\"");
  // Only a page with the bar names the file; it does so whatever the class of 4002.
  const DialogControl* name = FindControl(controls, progress::kFileNameId);
  if (name && !IsClass(*name, kStaticClass))
    context.report.Warning(use.line, "control 4002" + control + Quote(name->className) +
                                         ", not a static: during a copy tallow sets its text to "
                                         "the name of each file and empties it at the end; make "
                                         "it a static control");
}

}  // namespace check
