// "^file{section}entry=value": writes one profile entry, into WIN.INI when the file is empty.
#pragma once

// `target` is the key after "^".
int CommandWriteProfileEntry(const char* target, const char* value);
