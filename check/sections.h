// The checks of a section in each of the ways it is read.
#pragma once

#include "check/context.h"
#include "check/dialog_template.h"

namespace check {

// `named`: some entry or the command line names the section as a procedure; a section that
// nothing names is checked as one too (it may be a start section, or be named through a
// variable), but a key there that matches no command is only a warning: it may be data.
void CheckProcedure(Context& context, const Section& section, bool named);
void CheckCases(Context& context, const Section& section);
void CheckRegistrySection(Context& context, const Section& section);
void CheckIniSection(Context& context, const Section& section);
void CheckVersionSection(Context& context, const Section& section);
void CheckLinkSection(Context& context, const Section& section);
void CheckDialogSection(Context& context, const Section& section);
void CheckRecordsSection(Context& context, const Section& section);
// Once every assignment is known: the templates that the dialogs' "resid" entries name.
void CheckTemplates(Context& context);
// What the template of a dialog section's page is used for, with the sections the page runs.
TemplateUse PageUse(const Section& section, int line, const std::string& resid);
// The progress bar and file-name line of a template that `use` names as `resid`.
void CheckProgressControls(Context& context, const TemplateUse& use, const std::string& resid,
                           const std::vector<DialogControl>& controls);

// Helpers the section checks share.
// "the value of \"key\"" and "the key \"key\"", for messages.
std::string ValueOf(const Entry& entry);
std::string KeyOf(const Entry& entry);
// Reports a value cut by a buffer of `bufferSize` bytes.
void ReportCut(Context& context, const Entry& entry, size_t bufferSize);

}  // namespace check
