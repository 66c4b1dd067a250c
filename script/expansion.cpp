#include "script/expansion.h"

#include <string.h>

#include "platform/profile.h"
#include "platform/special_folders.h"
#include "regpath/reg_path.h"
#include "script/vars.h"

namespace {

struct SpecialFolder {
  const char* name;
  int csidl;
};

const SpecialFolder kSpecialFolders[] = {
    {"PROGRAMS", 2},   {"PERSONAL", 5},   {"FAVORITES", 6},
    {"STARTUP", 7},    {"RECENT", 8},     {"SENDTO", 9},
    {"BITBUCKET", 10}, {"STARTMENU", 11}, {"DESKTOPDIRECTORY", 16},
    {"NETHOOD", 19},   {"TEMPLATES", 21},
};

// One budget for an expansion and every expansion nested in it through profile references, so
// a text whose references lead back to themselves fails instead of recursing without end.
struct Budget {
  int substitutions = 0;
  int depth = 0;
};

bool Spend(Budget& budget) {
  return ++budget.substitutions <= kMaxSubstitutions;
}

int ExpandVarsWithin(TString& text, Budget& budget);
int ExpandRefsWithin(TString& text, Budget& budget);
int ExpandFullWithin(TString& text, Budget& budget);

int ExpandWithin(TString& text, Expansion how, Budget& budget) {
  switch (how) {
    case Expansion::kVars:
      return ExpandVarsWithin(text, budget);
    case Expansion::kRefs:
    case Expansion::kRefsWhenUsed:
      return ExpandRefsWithin(text, budget);
    case Expansion::kFull:
    case Expansion::kFullOrSkip:
      return ExpandFullWithin(text, budget);
    default:
      return 0;
  }
}

// Replaces text[pos, pos+count) by `replacement` unless that would pass the length bound.
bool Substitute(TString& text, size_t pos, size_t count, const char* replacement, size_t length) {
  if (text.size() - count + length > kMaxExpandedLength) return false;
  text.replace(pos, count, replacement, length);
  return true;
}

// Resolves "file{section}key" (the text after "^") into `result`. 0 or 1.
int ResolveProfileReference(const char* reference, TString* result, Budget& budget) {
  ProfileTarget target;
  if (!SplitProfileTarget(reference, &target)) return 1;
  if (budget.depth >= kMaxReferenceDepth) return 1;
  ++budget.depth;
  const ProfileTargetRules& rules = kProfileTargetParts;
  int status = ExpandWithin(target.entry, rules.entry, budget) != 0 ||
                       ExpandWithin(target.section, rules.section, budget) != 0 ||
                       (!target.file.empty() && ExpandWithin(target.file, rules.file, budget) != 0)
                   ? 1
                   : 0;
  --budget.depth;
  if (status != 0) return 1;

  char buffer[kProfileReferenceSize];
  if (!target.file.empty())
    profile::GetString(target.section.c_str(), target.entry.c_str(), buffer, sizeof buffer,
                       target.file.c_str());
  else
    profile::GetSystemString(target.section.c_str(), target.entry.c_str(), buffer, sizeof buffer);
  *result = buffer;
  return 0;
}

// Resolves a registry reference: "path\" names the key's first subkey, anything else a value.
int ResolveRegistryReference(const TString& reference, TString* result) {
  char buffer[kRegistryReferenceSize];
  if (!reference.empty() && reference[reference.size() - 1] == '\\') {
    TString keyPath = reference.substr(0, reference.size() - 1);
    reg::OwnedKey key;
    if (OpenRegKey(keyPath.c_str(), key.Out()) != 0) return 1;
    // The result is not examined: a key without subkeys yields the empty text.
    buffer[0] = '\0';
    reg::EnumKey(key.Get(), 0, buffer, kRegistryReferenceSize);
    buffer[kRegistryReferenceSize - 1] = '\0';
  } else if (QueryRegValue(reference.c_str(), buffer, sizeof buffer) != 0) {
    return 1;
  }
  *result = buffer;
  return 0;
}

// The text before the first sign holds none, and a substitution changes only what follows it,
// so each search goes on from the last sign found: a text that grows through thousands of
// substitutions is not scanned from its start each time.
int ExpandVarsWithin(TString& text, Budget& budget) {
  size_t from = 0;
  for (;;) {
    size_t open = text.find('%', from);
    if (open == TString::npos) return 0;
    from = open;
    int failure = static_cast<int>(open) + 1;
    size_t close = text.find('%', open + 1);
    if (close == TString::npos || !Vars) return failure;
    int index = Vars->FindVariable(text.c_str() + open + 1, close - open - 1);
    if (index < 0 || !Spend(budget)) return failure;
    const TString& value = (*Vars)[index].Value;
    if (!Substitute(text, open, close - open + 1, value.c_str(), value.size())) return failure;
  }
}

int ExpandRefsWithin(TString& text, Budget& budget) {
  if (ExpandVarsWithin(text, budget) != 0) return 1;
  size_t from = 0;
  for (;;) {
    size_t open = text.find('<', from);
    if (open == TString::npos) return 0;
    from = open;
    if (open + 1 == text.size()) return static_cast<int>(open) + 1;
    if (text[open + 1] == '<') {
      // "<<" is no escape: the first "<" goes and the reference opens after the second.
      text.erase(open, 1);
      ++open;
    }
    size_t close = text.find('>', open + 1);
    if (close == TString::npos) return static_cast<int>(open) + 1;
    // The innermost reference is resolved first: the last "<" before the ">".
    for (size_t inner = text.find('<', open + 1); inner < close; inner = text.find('<', inner + 1))
      open = inner;
    int failure = static_cast<int>(open) + 1;
    if (!Spend(budget)) return failure;

    TString reference = text.substr(open + 1, close - open - 1);
    TString result;
    if (!reference.empty() && reference[0] == '^') {
      if (ResolveProfileReference(reference.c_str() + 1, &result, budget) != 0) return 1;
    } else if (ResolveRegistryReference(reference, &result) != 0) {
      return failure;
    }
    if (!Substitute(text, open, close - open + 1, result.c_str(), result.size())) return failure;
  }
}

int ExpandFullWithin(TString& text, Budget& budget) {
  if (ExpandRefsWithin(text, budget) != 0) return 1;
  size_t start = 0;
  while (start < text.size() && text[start] == '"') ++start;
  if (start == text.size()) return 1;
  if (text[start] != '(') return 0;
  size_t close = text.find(')');
  if (close == TString::npos) return 1;
  TString name = text.substr(start + 1, close - start - 1);
  for (char* c = name.data(); *c; ++c) *c = AsciiUpper(*c);
  int csidl = SpecialFolderId(name.c_str());
  if (csidl < 0) return 1;
  char path[sys::kMaxPath];
  if (sys::GetSpecialFolder(csidl, path) != 0) return 1;
  return Substitute(text, start, close - start + 1, path, strlen(path)) ? 0 : 1;
}

}  // namespace

int ExpandVars(TString& text) {
  Budget budget;
  return ExpandVarsWithin(text, budget);
}

int ExpandRefs(TString& text) {
  Budget budget;
  return ExpandRefsWithin(text, budget);
}

int ExpandFull(TString& text) {
  Budget budget;
  return ExpandFullWithin(text, budget);
}

int ApplyExpansion(TString& text, Expansion how) {
  Budget budget;
  return ExpandWithin(text, how, budget);
}

bool SplitProfileTarget(const char* text, ProfileTarget* target) {
  TString whole(text);
  size_t open = whole.find('{');
  if (open == TString::npos) return false;
  size_t close = whole.find('}', open + 1);
  if (close == TString::npos) return false;
  target->file = whole.substr(0, open);
  target->section = whole.substr(open + 1, close - open - 1);
  target->entry = whole.substr(close + 1);
  return true;
}

int SpecialFolderId(const char* upperName) {
  for (const SpecialFolder& folder : kSpecialFolders)
    if (strcmp(folder.name, upperName) == 0) return folder.csidl;
  return -1;
}

const char* SpecialFolderNameAt(size_t index) {
  return index < sizeof kSpecialFolders / sizeof kSpecialFolders[0] ? kSpecialFolders[index].name
                                                                    : nullptr;
}
