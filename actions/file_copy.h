// ":" (copy files, expanding compressed ones) and "filedel" (delete files and whole trees), and
// MakePath, which the shortcut commands share.
#pragma once

#include "platform/handles.h"

// DOS find masks: ordinary and read-only files only; every entry, file or directory.
constexpr unsigned kCopyFindMask = 32;
constexpr unsigned kExistFindMask = 23;
// Directories whose full path is this long or longer are not entered by DeleteTree.
constexpr unsigned kMaxEnteredDirectory = 256;

// Copies every ordinary file matching `pattern` into `destinationDirectory` (made first with
// MakePath). Each file is copied into a new temporary file beside its destination, which takes
// the destination's place only when the copy succeeded: a failed copy leaves an earlier file
// exactly as it was. 0, or 1 when the directory cannot be made, a source cannot be opened or a
// copy fails. A destination that cannot be replaced is skipped. The copy's progress shows on
// `page` when it has the controls for it (platform/progress.h).
int CopyFiles(const char* pattern, const char* destinationDirectory, WindowHandle page);

// Creates the directories of `path`: every component in directory mode (`fileMode` 0), only
// those leading to the file otherwise. 0, or -1 when one cannot be made.
int MakePath(const char* path, int fileMode);

// Deletes every entry matching `pattern`, directories with everything in them. 0, or -1 when
// anything stayed.
int DeleteTree(const char* pattern);

// True for a pattern that would delete a whole drive: once made full as Windows makes it, a root
// ("C:\", "\\server\share\", "\\?\C:\") with no name or a name of wildcards only ("*", "*.*",
// "*?"). Also true when the pattern cannot be made full: where it lands is then unknown.
bool NamesWholeDrive(const char* pattern);

// `sourcePattern` is the key after ":".
int CommandCopyFiles(const char* sourcePattern, const char* destination, WindowHandle page);
int CommandFileDelete(const char* pattern);
