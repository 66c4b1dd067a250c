#include "registry/version_check.h"

#include "actions/launch.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/tstring.h"
#include "regpath/reg_path.h"
#include "script/expansion.h"
#include "script/script_state.h"

namespace {

constexpr const char* kOutcomeNotInstalled = "ok";
constexpr const char* kOutcomeOtherVersion = "other_version";
constexpr const char* kOutcomeAlreadyInstalled = "already_installed";

// Reads one entry of the version section; false when it is missing or empty.
bool ReadVersionEntry(const char* section, const char* name, char* buffer) {
  profile::GetString(section, name, buffer, kVersionEntrySize, ScriptPath.c_str());
  return buffer[0] != '\0';
}

// The outcome for an open product key whose subkeys name the installed versions.
const char* CompareInstalledVersions(reg::Key product, const TString& version) {
  const char* outcome = kOutcomeNotInstalled;
  char name[kRegNameSize];
  // Ends at the first failing call: no more subkeys, or a name that does not fit.
  for (uint32_t index = 0; reg::EnumKey(product, index, name, kRegNameSize) == reg::kSuccess;
       ++index) {
    if (EqualsNoCase(name, version.c_str())) return kOutcomeAlreadyInstalled;
    outcome = kOutcomeOtherVersion;
  }
  return outcome;
}

}  // namespace

// The section's entries are expanded here, as this command reads them: a row's expansion covers
// only the name of the section.
int CommandVersion(const char* section, const Procedure& procedure) {
  char entry[kVersionEntrySize];
  if (!ReadVersionEntry(section, "company", entry)) return 1;
  TString productKey(kProductKeyPrefix);
  productKey.append(entry);
  productKey.append('\\');
  if (!ReadVersionEntry(section, "product", entry)) return 1;
  productKey.append(entry);
  if (!ReadVersionEntry(section, "version", entry)) return 1;
  TString version(entry);
  if (ExpandRefs(productKey) != 0) return 1;

  const char* outcome = kOutcomeNotInstalled;
  reg::OwnedKey product;
  if (reg::OpenKey(reg::kLocalMachine, productKey.c_str(), product.Out()) == reg::kSuccess) {
    if (ExpandRefs(version) != 0) return 1;
    outcome = CompareInstalledVersions(product.Get(), version);
  }

  // The outcome entry names a section as written; it is not expanded.
  if (!ReadVersionEntry(section, outcome, entry)) return 0;
  return RunProcedure(entry, procedure);
}

int CommandUninstall(const char* product, const Procedure& procedure) {
  TString valuePath(kUninstallListPath);
  valuePath.append(product);
  valuePath.append(kUninstallStringName);
  char read[kUninstallCommandSize];
  // The uninstaller runs on its own; whether it started is not the script's concern. The
  // command line read from the registry is expanded here, as a program a script starts is.
  if (QueryRegValue(valuePath.c_str(), read, sizeof read) != 0) return 0;
  TString commandLine(read);
  if (ExpandFull(commandLine) == 0) LaunchProgram(procedure.window, commandLine.c_str(), 0);
  return 0;
}
