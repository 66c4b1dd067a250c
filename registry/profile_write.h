// "^file{section}entry=value": writes one profile entry, into WIN.INI when the file is empty.
#pragma once

// `target` is the key after "^", as written: it is split, and its parts expanded, by
// SplitProfileTarget and kProfileTargetParts. `value` arrives expanded (its table row).
int CommandWriteProfileEntry(const char* target, const char* value);
