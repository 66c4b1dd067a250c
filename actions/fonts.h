// "$" (install a font) and "fontdel" (remove one): the running system's font resources and the
// system font list in the registry (FontsKey below the local-machine root).
#pragma once

#include <stddef.h>

// "fontdel" reads a font's file back from the font list into this many bytes.
constexpr size_t kFontFileSize = 260;

// "$": `displayName` is the key after "$" (not expanded), the name of the font's value in the
// font list; `file` is the value, expanded (the table's row). 1 when the journal cannot note it;
// 0 otherwise, whether or not the file was a font and its value could be written.
int CommandAddFont(const char* displayName, const char* file);

// "fontdel": `displayName` is the value, not expanded. 1 when the font list cannot be opened
// with full access; 0 otherwise. The value stays in the list.
int CommandDeleteFont(const char* displayName);
