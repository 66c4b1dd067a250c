#include "actions/shortcuts.h"

#include <stdint.h>
#include <string.h>

#include "actions/file_copy.h"
#include "journal/file_placing.h"
#include "journal/journal.h"
#include "platform/profile.h"
#include "platform/shell_link.h"
#include "platform/tstring.h"
#include "script/expansion.h"
#include "script/script_state.h"

namespace {

// MakePath's mode for a path that names a file: only the directories leading to it are made.
constexpr int kPathNamesFile = 1;

// A path the shell would keep only in part names another file: it is never handed over.
bool FitsPathBuffer(const TString& path) {
  return path.size() < kLinkPathSize;
}

enum class Entry { kAbsent, kPresent, kTooLong };

// One entry of the link section. Read one character wider than the entry buffer, so that a
// value the buffer would cut is told apart and never used under its cut form.
Entry ReadLinkEntry(const char* section, const char* key, TString* text) {
  char buffer[kLinkEntrySize + 1];
  profile::GetString(section, key, buffer, sizeof buffer, ScriptPath.c_str());
  size_t length = strlen(buffer);
  if (length == 0) return Entry::kAbsent;
  if (length >= kLinkEntrySize) return Entry::kTooLong;
  *text = buffer;
  return Entry::kPresent;
}

bool IsWhitespace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// atol on a 32-bit long: blanks, an optional sign, decimal digits; saturating, never wrapping.
int ParseIndex(const char* text) {
  while (IsWhitespace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t value = 0;
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > limit) value = limit;
  }
  return static_cast<int>(negative ? -value : value);
}

// An optional entry, read and expanded with `expand` into `text`. It fails when the entry buffer
// would cut it, when the expansion fails, or when a path does not fit its buffer.
enum class Optional { kAbsent, kReady, kFailed };
Optional PrepareOptional(const char* section, const char* key, int (*expand)(TString&), bool isPath,
                         TString* text) {
  Entry entry = ReadLinkEntry(section, key, text);
  if (entry == Entry::kAbsent) return Optional::kAbsent;
  if (entry == Entry::kTooLong || expand(*text) != 0) return Optional::kFailed;
  if (isPath && !FitsPathBuffer(*text)) return Optional::kFailed;
  return Optional::kReady;
}

// Saves the link; with the journal on, through a recorded temporary file beside it. 1 when the
// journal could not record it (the link is then not made), 0 otherwise, saved or not.
int SaveLink(shell::ShellLinkHandle link, const char* file) {
  if (!journal::Active()) {
    shell::SaveShellLink(link, file);
    return 0;
  }
  journal::Placement placement;
  if (!placement.Begin(file)) return 1;
  if (!shell::SaveShellLink(link, placement.Temporary())) return 0;
  return placement.Finish() == journal::Placement::Outcome::kFailed ? 1 : 0;
}

}  // namespace

IconLocation SplitIconLocation(const char* text) {
  const char* comma = strrchr(text, ',');
  if (!comma) return IconLocation{text, strlen(text), 0};
  return IconLocation{text, static_cast<size_t>(comma - text), ParseIndex(comma + 1)};
}

int CommandShortcut(const char* target, const char* file) {
  TString path(target);
  if (!FitsPathBuffer(path) || !shell::ShortcutPathFits(file)) return 1;
  if (MakePath(file, kPathNamesFile) != 0) return 1;
  // Declared first, so that the shell link is released before the component model goes.
  shell::ComponentModelScope componentModel;
  if (!componentModel.Initialized()) return 1;
  shell::OwnedShellLink link(shell::CreateShellLink());
  if (!link) return 0;
  shell::SetLinkPath(link.Get(), path.c_str());
  return SaveLink(link.Get(), file);
}

// The section's entries are expanded here, each by its own rule: a row's expansion covers only
// the name of the section.
int CommandLink(const char* section) {
  TString source;
  if (ReadLinkEntry(section, "source", &source) != Entry::kPresent) return 1;
  if (ExpandFull(source) != 0 || !FitsPathBuffer(source)) return 1;
  TString dest;
  if (ReadLinkEntry(section, "dest", &dest) != Entry::kPresent) return 1;
  if (ExpandFull(dest) != 0 || !shell::ShortcutPathFits(dest.c_str())) return 1;
  if (MakePath(dest.c_str(), kPathNamesFile) != 0) return 1;

  shell::ComponentModelScope componentModel;
  if (!componentModel.Initialized()) return 0;
  shell::OwnedShellLink link(shell::CreateShellLink());
  if (!link) return 0;
  shell::SetLinkPath(link.Get(), source.c_str());

  int status = 0;
  TString text;
  // The icon entry is split before expansion: a comma that the expansion brings is the path's.
  Entry iconEntry = ReadLinkEntry(section, "icon", &text);
  if (iconEntry == Entry::kPresent) {
    IconLocation icon = SplitIconLocation(text.c_str());
    TString iconPath(icon.path, icon.pathLength);
    if (ExpandFull(iconPath) == 0 && FitsPathBuffer(iconPath)) {
      shell::SetLinkIconLocation(link.Get(), iconPath.c_str(), icon.index);
    } else {
      status = 1;
    }
  } else if (iconEntry == Entry::kTooLong) {
    status = 1;
  }
  Optional workdir = PrepareOptional(section, "workdir", ExpandFull, true, &text);
  if (workdir == Optional::kReady) shell::SetLinkWorkingDirectory(link.Get(), text.c_str());
  if (workdir == Optional::kFailed) status = 1;
  Optional args = PrepareOptional(section, "args", ExpandRefs, false, &text);
  if (args == Optional::kReady) shell::SetLinkArguments(link.Get(), text.c_str());
  if (args == Optional::kFailed) status = 1;
  Optional desc = PrepareOptional(section, "desc", ExpandRefs, false, &text);
  if (desc == Optional::kReady) shell::SetLinkDescription(link.Get(), text.c_str());
  if (desc == Optional::kFailed) status = 1;

  if (SaveLink(link.Get(), dest.c_str()) != 0) return 1;
  return status;
}
