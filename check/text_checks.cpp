#include "check/text_checks.h"

#include <string.h>

#include <vector>

#include "platform/tstring.h"
#include "regpath/reg_path.h"
#include "script/expansion.h"

namespace check {
namespace {

std::string Upper(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool StartsWith(const std::string& text, const char* word) {
  return text.compare(0, strlen(word), word) == 0;
}

// "A, B, C and D" of a table that ends in a null.
std::string ListOf(const char* (*at)(size_t)) {
  std::string list;
  for (size_t i = 0; at(i); ++i) {
    if (i > 0) list += at(i + 1) ? ", " : " and ";
    list += at(i);
  }
  return list;
}

// Every %NAME% of the text is a use; a "%" left without its partner fails the expansion.
void CheckPercents(Context& context, const std::string& text, const TextSite& site) {
  size_t open = text.find('%');
  while (open != std::string::npos) {
    size_t close = text.find('%', open + 1);
    if (close == std::string::npos) {
      context.report.Error(site.line, site.what + " has a \"%\" without a closing \"%\": " +
                                          Quote(text) + " does not expand");
      return;
    }
    context.UseVariable(text.substr(open + 1, close - open - 1), site.line);
    open = text.find('%', close + 1);
  }
}

// The special-folder step of the full expansion, on the text as written.
void CheckFolderPrefix(Context& context, const std::string& text, const TextSite& site,
                       bool emptyFails, Severity severity = Severity::kError) {
  size_t start = text.find_first_not_of('"');
  if (start == std::string::npos) {
    if (emptyFails)
      context.report.Add(site.line, severity,
                         site.what + " is empty: it does not expand, so the command fails");
    return;
  }
  if (text[start] != '(') return;
  size_t close = text.find(')');
  if (close == std::string::npos) {
    // A variable or reference may still bring the ")".
    if (IsStatic(text))
      context.report.Add(
          site.line, severity,
          site.what + " begins with \"(\" and has no \")\": " + Quote(text) + " does not expand");
    return;
  }
  std::string name = text.substr(start + 1, close - start - 1);
  if (!IsStatic(name)) return;
  if (SpecialFolderId(Upper(name).c_str()) < 0) {
    context.report.Add(site.line, severity,
                       site.what + " begins with the special folder " + Quote("(" + name + ")") +
                           ", which is none of " + ListOf(SpecialFolderNameAt));
  }
}

// The text between "<" and ">" as written.
void CheckReference(Context& context, const std::string& reference, Severity severity,
                    const TextSite& site) {
  if (reference.empty()) {
    context.report.Add(site.line, severity,
                       site.what + " has the empty reference \"<>\", which reads no value");
    return;
  }
  if (reference[0] == '^') {
    ProfileTarget parts;
    if (!SplitProfileTarget(reference.c_str() + 1, &parts)) {
      if (IsStatic(reference))
        context.report.Add(site.line, severity,
                           site.what + " has the profile reference " +
                               Quote("<" + reference + ">") +
                               " without \"{section}\" after its file");
      return;
    }
    if (!parts.file.empty()) CheckFolderPrefix(context, parts.file.c_str(), site, false, severity);
    return;
  }
  bool keyOnly = reference.back() == '\\';
  CheckRegistryPath(context, keyOnly ? reference.substr(0, reference.size() - 1) : reference,
                    !keyOnly, site, severity);
}

// "<" and ">" pair up innermost first, as the expansion resolves them; "<<" opens once.
void CheckAngles(Context& context, const std::string& text, Severity severity,
                 const TextSite& site) {
  std::vector<size_t> open;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      if (i + 1 < text.size() && text[i + 1] == '<') ++i;
      open.push_back(i);
    } else if (text[i] == '>' && !open.empty()) {
      size_t at = open.back();
      open.pop_back();
      CheckReference(context, text.substr(at + 1, i - at - 1), severity, site);
    }
  }
  if (!open.empty()) {
    context.report.Add(
        site.line, severity,
        site.what + " has a \"<\" without a closing \">\": " + Quote(text) + " does not expand");
  }
}

}  // namespace

bool IsStatic(const std::string& text) {
  return text.find_first_of("%<") == std::string::npos;
}

void CheckText(Context& context, const std::string& text, Expansion level, const TextSite& site) {
  bool full = level == Expansion::kFull || level == Expansion::kFullOrSkip;
  bool refs = full || level == Expansion::kRefs || level == Expansion::kRefsWhenUsed;
  if (!refs && level != Expansion::kVars) return;
  CheckPercents(context, text, site);
  if (!refs) return;
  CheckAngles(context, text, Severity::kError, site);
  // A skipped command fails nothing: an empty text only skips it.
  if (full) CheckFolderPrefix(context, text, site, level == Expansion::kFull);
}

void CheckStoredText(Context& context, const std::string& text, const TextSite& site) {
  CheckPercents(context, text, site);
  CheckAngles(context, text, Severity::kWarning, site);
}

void CheckRegistryPath(Context& context, const std::string& path, bool valuePath,
                       const TextSite& site, Severity severity) {
  std::string prefix = path.substr(0, path.find_first_of("%<"));
  bool whole = prefix.size() == path.size();
  for (size_t i = 0; const char* word = RegRootWordAt(i); ++i) {
    if (StartsWith(prefix, word)) {
      if (valuePath && whole && path.find('\\') == std::string::npos)
        context.report.Add(site.line, severity,
                           site.what + " names the registry value " + Quote(path) +
                               " without a backslash before its value name");
      return;
    }
    // What follows may complete the word.
    if (!whole && strncmp(word, prefix.c_str(), prefix.size()) == 0) return;
  }
  // The spellings people bring from other tools.
  static const char* const kAliases[][2] = {
      {"HKLM", "LOCAL_MACHINE"},
      {"HKCU", "CURRENT_USER"},
      {"HKCR", "CLASSES_ROOT"},
      {"HKU", "USERS"},
  };
  std::string upper = Upper(prefix.substr(0, prefix.find('\\')));
  std::string suggestion;
  for (const auto& alias : kAliases) {
    if (alias[1] && upper == alias[0]) suggestion = alias[1];
  }
  if (StartsWith(upper, "HKEY_")) upper = upper.substr(5);
  for (size_t i = 0; const char* word = RegRootWordAt(i); ++i)
    if (suggestion.empty() && upper == word) suggestion = word;
  std::string text = site.what + " names the registry path " + Quote(path) +
                     ", which does not begin with a root word (" + ListOf(RegRootWordAt) +
                     ", in capitals)";
  if (!suggestion.empty()) text += "; write " + suggestion;
  context.report.Add(site.line, severity, text);
}

}  // namespace check
