// Journal records of registry and profile changes, made just before the change. Each returns
// false when the journal is on and the record could not be written: the change must then not be
// made. With the journal off they do nothing and return true.
#pragma once

#include "platform/registry.h"

namespace journal {

// Before CreateRegKey(path): one "key" record per key of the path that does not exist yet,
// parents first.
bool RecordKeyCreation(const char* path);
// Before writing `text` (number notation) as value `name` (null or empty: the unnamed value) of
// the open key `key`, whose path is `keyPath`: a "value" record with the value's old content.
// It is the BeforeValueWrite that journals SetRegValue.
bool RecordValueWrite(reg::Key key, const char* keyPath, const char* name, const char* text);
// Before writing `entry` of `section` in the profile file `file` (null or empty: WIN.INI).
bool RecordProfileWrite(const char* file, const char* section, const char* entry, const char* text);

// "shared": counts an installed file in the system's shared-file counts, journaled.
int CommandShared(const char* value);

}  // namespace journal
