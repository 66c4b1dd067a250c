// The Windows shell-link (.lnk) file format: our own writer and reader of the shortcut
// properties that the installer sets through IShellLinkA, for the host platform (which has no
// shell to save a shortcut) and for tests. Portable: no Windows headers, no file access.
//
// The writer makes what the Windows 95 shell made: the header, a LinkInfo block that names the
// target by its path on a volume (no item ID list, which only a shell namespace can build), the
// texts in the ANSI code page exactly as IShellLinkA was given them, and the closing empty
// extra-data block. The Windows shell and Wine resolve the target from that path alone.
//
// The reader takes that and what newer shells write: an item ID list (skipped; the target comes
// from LinkInfo), UTF-16 texts (turned into Windows-1252), a target on a network share, and
// extra-data blocks (skipped). It checks every count, size and offset against the bytes it was
// given, so a truncated, lying or foreign file is refused with a status and nothing is read
// outside the buffer.
//
// Writing the bytes to disk is the caller's job: replace the shortcut by renaming a complete
// new file over it, so that a failed write never leaves half a shortcut.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace host {

// Window states the shell applies when it starts the target (ShowWindow values). The file holds
// whatever SetShowCmd was given; the shell treats any other value as normal.
constexpr int32_t kShellLinkShowNormal = 1;
constexpr int32_t kShellLinkShowMaximized = 3;
constexpr int32_t kShellLinkShowMinNoActive = 7;

// The longest text one property can hold: the file counts a text's characters in 16 bits.
constexpr size_t kShellLinkMaxText = 0xFFFF;
// The largest file ReadShellLink looks at. Shortcuts are a few kilobytes; the largest file
// WriteShellLink can make (six texts of kShellLinkMaxText) is under 400 KiB.
constexpr size_t kShellLinkMaxFile = 1024 * 1024;

// The properties, as IShellLinkA's set calls take them. Texts are 8-bit ANSI and end at their
// first NUL, as at the Windows calls.
struct ShellLinkProperties {
  std::string target;                          // SetPath
  std::string arguments;                       // SetArguments
  std::string workingDirectory;                // SetWorkingDirectory
  std::string description;                     // SetDescription
  std::string iconPath;                        // SetIconLocation: the path
  int32_t iconIndex = 0;                       // SetIconLocation: the index
  int32_t showCommand = kShellLinkShowNormal;  // SetShowCmd
};

bool operator==(const ShellLinkProperties& a, const ShellLinkProperties& b);
inline bool operator!=(const ShellLinkProperties& a, const ShellLinkProperties& b) {
  return !(a == b);
}

enum ShellLinkStatus : int {
  kShellLinkOk = 0,
  kShellLinkTextTooLong = 1,  // WriteShellLink: a text longer than kShellLinkMaxText
  kShellLinkTooLarge = 2,     // ReadShellLink: more than kShellLinkMaxFile bytes
  kShellLinkNotALink = 3,     // ReadShellLink: the bytes do not begin with a shell-link header
  kShellLinkDamaged = 4,      // ReadShellLink: truncated, or a count, size or offset that lies
};

// The bytes of a shortcut file holding `link`. On failure `bytes` is empty.
int WriteShellLink(const ShellLinkProperties& link, std::string* bytes);

// Fills `link` from the `size` bytes at `data`. On failure `link` holds the default properties.
int ReadShellLink(const unsigned char* data, size_t size, ShellLinkProperties* link);

}  // namespace host
