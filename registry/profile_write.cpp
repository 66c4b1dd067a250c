#include "registry/profile_write.h"

#include "platform/profile.h"
#include "platform/tstring.h"
#include "script/expansion.h"

int CommandWriteProfileEntry(const char* target, const char* value) {
  TString key(target);
  size_t open = key.find('{');
  if (open == TString::npos) return 1;
  size_t close = key.find('}', open + 1);
  if (close == TString::npos) return 1;
  TString file = key.substr(0, open);
  TString section = key.substr(open + 1, close - open - 1);
  TString entry = key.substr(close + 1);
  TString text(value);
  if (ExpandRefs(entry) != 0 || ExpandVars(text) != 0 || ExpandRefs(section) != 0) return 1;
  if (file.empty())
    return profile::WriteSystemString(section.c_str(), entry.c_str(), text.c_str()) ? 0 : 1;
  if (ExpandFull(file) != 0) return 1;
  return profile::WriteString(section.c_str(), entry.c_str(), text.c_str(), file.c_str()) ? 0 : 1;
}
