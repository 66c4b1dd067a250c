// Registry paths ("LOCAL_MACHINE\Software\..."), value paths (a path plus a value name after
// the last backslash) and the number notation of value texts ("#42" is a DWORD, "##x" the text
// "#x"). Every result is a status: 0 done, 1 failed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/registry.h"
#include "platform/tstring.h"

// Name buffers of the key walks, and the buffer every reader of a value gives.
constexpr size_t kRegNameSize = 128;
constexpr size_t kRegValueBufferSize = 260;

// The root key and the subkey text (after the first backslash; empty for a root word alone).
int ParseRegRoot(const char* path, reg::Key* root, const char** subkey);
// Opens (or, for CreateRegKey, creates with every missing parent) the key the path names. An
// empty subkey hands back the root itself. The caller closes the key.
int OpenRegKey(const char* path, reg::Key* key);
int CreateRegKey(const char* path, reg::Key* key);
// What a text in number notation stores: "#n" (not "##") a DWORD, least significant byte
// first; anything else a REG_SZ with its terminating zero, one leading "#" dropped.
struct RegValueData {
  uint32_t type;
  uint32_t size;
  unsigned char number[4];
  const char* text;
  const void* bytes() const {
    return type == reg::kTypeDword ? static_cast<const void*>(number) : text;
  }
};
RegValueData EncodeRegValue(const char* text);
// Writes a text in number notation under `name` (null or empty: the unnamed value).
int WriteRegValue(reg::Key key, const char* name, const char* text);
// Splits a value path at its last backslash into the key's path and the value name; false
// when it has no backslash.
bool SplitValuePath(const char* valuePath, TString* keyPath, const char** valueName);
// Called with the open key, its path, the value name and the text just before a value is
// written; when it returns false the value is not written and the write fails.
using BeforeValueWrite = bool (*)(reg::Key key, const char* keyPath, const char* name,
                                  const char* text);
// Writes into an existing key named by a value path; the key is not created.
int SetRegValue(const char* valuePath, const char* text, BeforeValueWrite before = nullptr);
// Reads a value as text: a DWORD as "#" and its signed decimal, other types as stored. The
// text always ends inside the buffer; data that leaves no room for its terminator fails.
int QueryRegValue(const char* valuePath, char* buffer, size_t size);
// True when the key has neither a value nor a subkey (a name too long for the buffer counts as
// present).
bool IsEmptyKey(reg::Key key);
// Deletes the key with everything below it, then the ancestors this leaves empty. A root is
// never deleted.
int DeleteRegKey(const char* path);
int DeleteRegKeyTree(reg::Key parent, const char* subkey);

// The root words in the order they are tried, null after the last (tools that read scripts
// name them).
const char* RegRootWordAt(size_t index);

// The 32-bit number of a "#" text: blanks skipped, optional sign, digits, wrapping on overflow.
unsigned ParseRegNumber(const char* text);
