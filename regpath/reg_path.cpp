#include "regpath/reg_path.h"

#include <string.h>

#include "platform/ascii.h"
#include "platform/tstring.h"

namespace {

struct RootWord {
  const char* word;
  reg::Key key;
};

// Compared with letter case, over the word's length, in this order.
const RootWord kRootWords[] = {
    {"CLASSES_ROOT", reg::kClassesRoot},
    {"CURRENT_USER", reg::kCurrentUser},
    {"LOCAL_MACHINE", reg::kLocalMachine},
    {"USERS", reg::kUsers},
};

}  // namespace

bool IsEmptyKey(reg::Key key) {
  char name[kRegNameSize];
  return reg::EnumValue(key, 0, name, kRegNameSize) == reg::kNoMoreItems &&
         reg::EnumKey(key, 0, name, kRegNameSize) == reg::kNoMoreItems;
}

bool SplitValuePath(const char* valuePath, TString* keyPath, const char** valueName) {
  const char* last = strrchr(valuePath, '\\');
  if (!last) return false;
  keyPath->assign(valuePath, static_cast<size_t>(last - valuePath));
  *valueName = last + 1;
  return true;
}

const char* RegRootWordAt(size_t index) {
  return index < sizeof kRootWords / sizeof kRootWords[0] ? kRootWords[index].word : nullptr;
}

int ParseRegRoot(const char* path, reg::Key* root, const char** subkey) {
  if (!path || !*path) return 1;
  const char* backslash = strchr(path, '\\');
  for (const RootWord& candidate : kRootWords) {
    if (strncmp(path, candidate.word, strlen(candidate.word)) == 0) {
      *root = candidate.key;
      *subkey = backslash ? backslash + 1 : path + strlen(path);
      return 0;
    }
  }
  return 1;
}

int OpenRegKey(const char* path, reg::Key* key) {
  reg::Key root;
  const char* subkey;
  if (ParseRegRoot(path, &root, &subkey) != 0) return 1;
  if (!*subkey) {
    *key = root;
    return 0;
  }
  return reg::OpenKey(root, subkey, key) == reg::kSuccess ? 0 : 1;
}

int CreateRegKey(const char* path, reg::Key* key) {
  reg::Key root;
  const char* subkey;
  if (ParseRegRoot(path, &root, &subkey) != 0) return 1;
  if (!*subkey) {
    *key = root;
    return 0;
  }
  return reg::CreateKey(root, subkey, key) == reg::kSuccess ? 0 : 1;
}

unsigned ParseRegNumber(const char* text) {
  while (IsAsciiSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  unsigned value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = value * 10u + static_cast<unsigned>(*text - '0');
  return negative ? 0u - value : value;
}

RegValueData EncodeRegValue(const char* text) {
  RegValueData value{};
  if (text[0] == '#' && text[1] != '#') {
    unsigned number = ParseRegNumber(text + 1);
    // Stored least significant byte first, whatever the host's byte order.
    value.type = reg::kTypeDword;
    value.size = sizeof value.number;
    for (size_t i = 0; i < sizeof value.number; ++i)
      value.number[i] = static_cast<unsigned char>(number >> (8 * i));
    return value;
  }
  if (text[0] == '#') ++text;
  value.type = reg::kTypeSz;
  value.text = text;
  value.size = static_cast<uint32_t>(strlen(text) + 1);
  return value;
}

int WriteRegValue(reg::Key key, const char* name, const char* text) {
  RegValueData value = EncodeRegValue(text);
  return reg::SetValue(key, name, value.type, value.bytes(), value.size) == reg::kSuccess ? 0 : 1;
}

int SetRegValue(const char* valuePath, const char* text, BeforeValueWrite before) {
  TString keyPath;
  const char* valueName;
  if (!SplitValuePath(valuePath, &keyPath, &valueName)) return 1;
  reg::OwnedKey key;
  if (OpenRegKey(keyPath.c_str(), key.Out()) != 0) return 1;
  if (before && !before(key.Get(), keyPath.c_str(), valueName, text)) return 1;
  return WriteRegValue(key.Get(), valueName, text);
}

int QueryRegValue(const char* valuePath, char* buffer, size_t size) {
  TString keyPath;
  const char* valueName;
  if (!SplitValuePath(valuePath, &keyPath, &valueName)) return 1;
  reg::OwnedKey key;
  if (OpenRegKey(keyPath.c_str(), key.Out()) != 0) return 1;
  uint32_t type = reg::kTypeNone;
  uint32_t length = static_cast<uint32_t>(size);
  long result = reg::QueryValue(key.Get(), valueName, &type, buffer, &length);
  key.Reset();
  if (result != reg::kSuccess || length > size) return 1;

  if (type == reg::kTypeDword) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer);
    unsigned number = 0;
    for (uint32_t i = 0; i < 4 && i < length; ++i)
      number |= static_cast<unsigned>(bytes[i]) << (8 * i);
    if (size < 13) return 1;
    buffer[0] = '#';
    FormatInt(buffer + 1, static_cast<int>(number));
    return 0;
  }
  // Data stored by another program may lack its terminating zero; terminate it behind the data
  // when there is room, else refuse rather than hand back an unterminated text.
  if (length < size)
    buffer[length] = '\0';
  else if (!memchr(buffer, '\0', size))
    return 1;
  return 0;
}

int DeleteRegKey(const char* path) {
  reg::Key root;
  const char* subkey;
  if (ParseRegRoot(path, &root, &subkey) != 0) return 1;
  if (!*subkey) return 0;
  return DeleteRegKeyTree(root, subkey);
}

int DeleteRegKeyTree(reg::Key parent, const char* subkey) {
  reg::OwnedKey key;
  if (reg::OpenKey(parent, subkey, key.Out()) != reg::kSuccess) return 1;
  char child[kRegNameSize];
  // Each deletion moves the next child to index 0. A child that cannot be removed would come
  // back at index 0 for ever, so the walk stops there and the key's own deletion then fails.
  while (reg::EnumKey(key.Get(), 0, child, kRegNameSize) == reg::kSuccess) {
    if (DeleteRegKeyTree(key.Get(), child) != 0) break;
  }
  key.Reset();
  if (reg::DeleteKey(parent, subkey) != reg::kSuccess) return 1;

  TString ancestor(subkey);
  for (;;) {
    size_t last = ancestor.rfind('\\');
    if (last == TString::npos) return 0;
    ancestor.truncate(last);
    reg::OwnedKey above;
    if (reg::OpenKey(parent, ancestor.c_str(), above.Out()) != reg::kSuccess) return 1;
    bool empty = IsEmptyKey(above.Get());
    above.Reset();
    if (empty) reg::DeleteKey(parent, ancestor.c_str());
  }
}
