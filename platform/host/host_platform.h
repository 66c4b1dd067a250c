// Controls of the host platform, for tests and the host runner.
//
// The host platform is a small real implementation: INI files on disk, a registry tree that can
// be loaded from and saved to REGEDIT4 text, and a drive-letter mapping onto directories. These
// functions set it up and give tests the refusals Windows would give (a denied key, a file that
// cannot be written).
//
// It is a sandbox: a script reaches no file outside the directories mapped as drives, and the
// programs it starts are recorded instead of run unless RunHostPrograms(true) was called.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "platform/handles.h"

namespace host {

// Back to a fresh state: empty registry, no drives mapped, current directory C:\, no refusals,
// no random bytes queued, programs recorded and not run, default facts (module
// C:\tallow\tallow.exe, Windows C:\WINDOWS, system C:\WINDOWS\SYSTEM32, version 4.0 NT).
void ResetPlatform();

// Drive mapping: "C:\dir\file" names <directory>/dir/file. A path without a drive is on the
// current drive, a relative one below the current directory; ".." stops at the drive's root, no
// symbolic link is followed, and a path on an unmapped drive, a network path or a path of
// MAX_PATH characters or more names nothing.
void MapDrive(char letter, const std::string& directory);
// A drive with no directory on the disk, for fuzzing: with memory files on (UseMemoryFiles) it
// starts empty and lives in memory alone, so that nothing of a run reaches the disk, not even
// the drive's first listing; on the disk it names nothing, as an unmapped drive.
void MapMemoryDrive(char letter);
// The current directory: an existing directory on a mapped drive; false (and unchanged) else.
bool SetCurrentDirectory(const char* windowsPath);
// Where a Windows path lands on the host (names spelled as on disk where they exist), for tests
// and messages; empty when it names nothing, when a directory on the way is missing or a link,
// or when the entry itself is a link.
std::string ToHostPath(const char* windowsPath);
// The Windows path of an existing host file or directory on a mapped drive, links resolved;
// empty when it lies outside every drive.
std::string FromHostPath(const std::string& hostPath);

// File attributes as Windows has them: read-only (1) becomes the lack of write permission,
// hidden (2) and system (4) are kept beside the file. False when the path names nothing.
bool SetFileAttributes(const char* windowsPath, unsigned attributes);

// Launching. Programs a script starts (regular files on a mapped drive) are recorded, and the
// shell reports each as started and ended at once with exit code 0; with RunHostPrograms(true)
// host executables run as real child processes, and other files are still recorded.
struct LaunchRecord {
  std::string file;  // as the script gave it, quotes included
  std::string parameters;
  std::string directory;
};
void RunHostPrograms(bool run);
const std::vector<LaunchRecord>& RecordedLaunches();

// The system's random numbers (sys::RandomBytes): these bytes are handed out first, then the
// real ones.
void QueueRandomBytes(const std::string& bytes);

// System facts. An empty module path makes GetModulePath fail.
void SetModulePath(const char* windowsPath);
void SetWindowsDirectory(const char* windowsPath);
void SetSystemDirectory(const char* windowsPath);
void SetVersion(uint32_t versionWord, uint32_t platformId);
bool ShutdownPrivilegeRequested();
// A null path makes the folder fail.
void SetSpecialFolder(int csidl, const char* windowsPath);
void SetStringResource(unsigned id, const char* textOrNull);
// The multimedia interface answers every command with `reply` and remembers the last command.
void SetMciReply(const char* reply);
const std::string& LastMciCommand();
int PumpCount();

// Registry. Paths use the full root names: "HKEY_LOCAL_MACHINE\Software\Example". A file that
// cannot be read or parsed changes nothing; a save replaces the file whole or not at all.
bool LoadRegFile(const std::string& hostPath);
bool SaveRegFile(const std::string& hostPath);
// The same with the text in memory: what LoadRegFile reads, and what SaveRegFile writes.
bool LoadRegText(const std::string& text);
std::string RegText();
// A denied key cannot be opened, created, or deleted (Windows' access denied).
void DenyRegistryKey(const char* path, bool deny);
// A read-only key opens, but setting or deleting its values is refused (access denied).
void SetRegistryKeyReadOnly(const char* path, bool readOnly);

// A profile of the runner's own (its answers) that no script can reach: kept in memory, under
// a name of random digits that is no path on any drive ("\\?\tallow-run\<digits>.ini", a
// device path). OpenFile finds it and profile reads given that exact name read it; to every
// other service (writes, deletions, searches) it names nothing. Returns the name; a second call
// replaces the first profile.
std::string KeepPrivateProfile(const std::string& text);

// Profile writes to this file (a Windows path) fail, as for a read-only file.
void DenyProfileWrites(const char* windowsPath, bool deny);

// Memory files: the mapped drives kept in memory instead of on the disk, for fuzzing and for
// tests that run many scripts. With memory files on, every file service (profiles, copies,
// deletions, searches, attributes, shortcuts, fonts, expansion, launches, OpenFile, the
// journal's open file) works on a tree in memory that takes each directory and file from the
// disk the first time it is reached and from then on changes only in memory: nothing reaches the
// disk, and every outcome is the disk's. Programs are recorded, never run (they need not be on
// the disk). ResetPlatform turns memory files off, and turning them off forgets them.
void UseMemoryFiles(bool use);
// Puts a file in memory, with any directories on its way that are missing; false when memory
// files are off, the path names no file or a file stands where a directory would be.
bool SetMemoryFile(const char* windowsPath, const std::string& text);
// The text of a file as memory files see it; false when there is no readable file there.
bool GetMemoryFile(const char* windowsPath, std::string* text);

// Shortcuts. The component model answers S_OK to the thread's first initialisation and S_FALSE
// to each further one until as many uninitialisations undo them; refused, every initialisation
// fails. Refused shell links make creating the shell-link object fail. A save writes the file
// with our own shortcut-file writer (shell_link_file.h), replacing it whole.
void RefuseComponentModel(bool refuse);
void RefuseShellLinks(bool refuse);
// Initialisations not yet undone, and shell-link objects not yet released.
int ComponentModelInitializations();
int LiveShellLinks();

// Fonts. A file adds fonts when it is a regular file that begins like a TrueType or OpenType
// font or collection (see fonts.cpp); the loaded files are kept by their full Windows paths, and
// every call is recorded in order.
struct FontCall {
  enum Kind { kAdd, kRemove, kBroadcast };
  Kind kind;
  std::string file;  // as the call was given it; empty for a broadcast
  int result;        // fonts added; 1 when a removal removed one; 0 otherwise
};
const std::vector<FontCall>& RecordedFontCalls();
const std::vector<std::string>& LoadedFonts();

// Windows, the clock and the end of Windows. Top-level windows are the ones a test adds; a
// command posted to one, a caption set, the application's new name and each request to end
// Windows (ExitWindowsEx flags) are recorded. The local clock is the real one until a test
// sets it.
struct PostedCommand {
  WindowHandle window;
  uintptr_t wParam;
  intptr_t lParam;
};
WindowHandle AddTopWindow(const char* className, const char* title);
const std::vector<PostedCommand>& PostedCommands();
std::string WindowCaption(WindowHandle window);
const std::string& ApplicationName();
const std::vector<unsigned>& ExitWindowsCalls();
void SetLocalClock(int hour, int minute);

// The program-group manager: the conversation is open until a test closes it; each execute
// string sent on it is recorded with its terminating zero.
void SetProgramManagerConnected(bool connected);
const std::vector<std::string>& ProgramManagerExecutes();

// The runner's progress line on standard error (the section and entry being run, and the bytes
// a copy has written out of its total), rewritten in place. Shown only when `show` and both
// standard output and standard error are terminals, and only once a run has lasted a second.
void ShowProgressOnTerminal(bool show);
// The same line written to `out` (null: none) once a run has lasted `afterSeconds`, for tests.
void ShowProgressOn(FILE* out, double afterSeconds);
// Clears the line, if one was shown, so the report that follows starts on a clean line.
void EndProgressLine();
// "1.5 of 12.0 MiB": bytes, KiB, MiB or GiB after the total's size.
std::string ProgressBytes(uint64_t done, uint64_t total);

}  // namespace host
