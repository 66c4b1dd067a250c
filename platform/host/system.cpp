// System facts, special folders, the multimedia interface and the message queue of the host
// platform: fixed answers that tests and the host runner set, plus the file look-ups that go
// through the drive mapping.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/environment.h"
#include "platform/facts.h"
#include "platform/files.h"
#include "platform/host/file_attributes.h"
#include "platform/host/file_store.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/messages.h"
#include "platform/multimedia.h"
#include "platform/special_folders.h"
#include "platform/tstring.h"

namespace host {
namespace {

constexpr const char* kDefaultModulePath = "C:\\tallow\\tallow.exe";
constexpr const char* kDefaultWindowsDirectory = "C:\\WINDOWS";
constexpr const char* kDefaultSystemDirectory = "C:\\WINDOWS\\SYSTEM32";
// Windows NT 4.0, build 1381: major 4 in the lowest byte, minor 0, the build in the high word.
constexpr uint32_t kDefaultVersionWord = 0x05650004u;

// The shell folders scripts can name, where Windows 95 keeps them below the Windows directory.
// The recycle bin has no file-system path.
struct DefaultFolder {
  int csidl;
  const char* belowWindows;
};
constexpr DefaultFolder kDefaultFolders[] = {
    {2, "Start Menu\\Programs"},
    {5, "Personal"},
    {6, "Favorites"},
    {7, "Start Menu\\Programs\\StartUp"},
    {8, "Recent"},
    {9, "SendTo"},
    {11, "Start Menu"},
    {16, "Desktop"},
    {19, "NetHood"},
    {21, "ShellNew"},
};

struct Facts {
  std::string modulePath = kDefaultModulePath;
  std::string windowsDirectory = kDefaultWindowsDirectory;
  std::string systemDirectory = kDefaultSystemDirectory;
  uint32_t versionWord = kDefaultVersionWord;
  uint32_t platformId = sys::kPlatformNt;
  bool shutdownPrivilegeRequested = false;
  // Folders set explicitly; a null entry (`set` false) makes the folder fail.
  std::map<int, std::pair<bool, std::string>> folders;
  std::map<unsigned, std::string> strings;
  std::string mciReply;
  std::string lastMciCommand;
  int pumpCount = 0;
};

Facts& State() {
  static Facts facts;
  return facts;
}

bool HasDirectory(const char* name) {
  return strpbrk(name, "\\/:") != nullptr;
}

std::string DirectoryOf(const std::string& windowsPath) {
  size_t slash = windowsPath.find_last_of("\\/");
  if (slash == std::string::npos) return std::string();
  return windowsPath.substr(0, slash);
}

std::string Join(const std::string& directory, const char* name) {
  if (directory.empty()) return name;
  char last = directory.back();
  return directory + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + name;
}

// OpenFile opens what it finds: a file, not a directory nor a link. The full path is reported.
bool FindFile(const std::string& windowsPath, std::string* fullPath) {
  return internal::Files().FindFile(windowsPath.c_str(), fullPath);
}

}  // namespace

void ResetPlatform() {
  State() = Facts();
  internal::ResetDrives();
  internal::ResetProfiles();
  internal::ResetFileStores();
  internal::ResetRegistry();
  internal::ResetLaunches();
  internal::ResetWindows();
  internal::ResetProgman();
  internal::ResetShellLinks();
  internal::ResetFonts();
  internal::ResetAttributes();
  internal::ResetRandom();
}

void SetModulePath(const char* windowsPath) {
  State().modulePath = windowsPath ? windowsPath : "";
}

void SetWindowsDirectory(const char* windowsPath) {
  State().windowsDirectory = windowsPath ? windowsPath : "";
}

void SetSystemDirectory(const char* windowsPath) {
  State().systemDirectory = windowsPath ? windowsPath : "";
}

void SetVersion(uint32_t versionWord, uint32_t platformId) {
  State().versionWord = versionWord;
  State().platformId = platformId;
}

bool ShutdownPrivilegeRequested() {
  return State().shutdownPrivilegeRequested;
}

void SetSpecialFolder(int csidl, const char* windowsPath) {
  State().folders[csidl] = {windowsPath != nullptr, windowsPath ? windowsPath : ""};
}

void SetStringResource(unsigned id, const char* textOrNull) {
  if (textOrNull) {
    State().strings[id] = textOrNull;
  } else {
    State().strings.erase(id);
  }
}

void SetMciReply(const char* reply) {
  State().mciReply = reply ? reply : "";
}

const std::string& LastMciCommand() {
  return State().lastMciCommand;
}

int PumpCount() {
  return State().pumpCount;
}

namespace internal {

const std::string& WindowsDirectory() {
  return State().windowsDirectory;
}

}  // namespace internal
}  // namespace host

namespace sys {

// A path that does not fit is not the executable's path.
bool GetModulePath(char* buffer, size_t size) {
  const std::string& path = host::State().modulePath;
  if (!buffer || size == 0) return false;
  CopyTruncated(buffer, size, path.c_str());
  return !path.empty() && path.size() < size;
}

bool GetTempDir(char*, size_t) {
  // The host runs no program of its own from inside the sandbox, so nothing is ever moved here.
  return false;
}

void GetWindowsDir(char* buffer, size_t size) {
  if (buffer && size) CopyTruncated(buffer, size, host::State().windowsDirectory.c_str());
}

void GetSystemDir(char* buffer, size_t size) {
  if (buffer && size) CopyTruncated(buffer, size, host::State().systemDirectory.c_str());
}

uint32_t GetVersionWord() {
  return host::State().versionWord;
}

uint32_t GetPlatformId() {
  return host::State().platformId;
}

void EnableShutdownPrivilege() {
  host::State().shutdownPrivilegeRequested = true;
}

int LoadStringResource(unsigned id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  auto found = host::State().strings.find(id);
  if (found == host::State().strings.end()) return 0;
  CopyTruncated(buffer, static_cast<size_t>(size), found->second.c_str());
  return static_cast<int>(strlen(buffer));
}

int GetSpecialFolder(int csidl, char* path) {
  const host::Facts& facts = host::State();
  std::string folder;
  auto set = facts.folders.find(csidl);
  if (set != facts.folders.end()) {
    if (!set->second.first) return 1;
    folder = set->second.second;
  } else {
    for (const host::DefaultFolder& known : host::kDefaultFolders) {
      if (known.csidl == csidl) folder = host::Join(facts.windowsDirectory, known.belowWindows);
    }
  }
  if (folder.empty() || folder.size() >= kMaxPath) return 1;
  CopyTruncated(path, kMaxPath, folder.c_str());
  return 0;
}

void MciSendString(const char* command, char* reply, size_t size) {
  host::State().lastMciCommand = command ? command : "";
  if (reply && size) CopyTruncated(reply, size, host::State().mciReply.c_str());
}

bool GetEnvironment(const char* name, char* buffer, size_t size) {
  const char* value = name ? getenv(name) : nullptr;
  if (buffer && size) buffer[0] = '\0';
  if (!value || !buffer || strlen(value) >= size) return false;
  CopyTruncated(buffer, size, value);
  return true;
}

}  // namespace sys

void PumpMessages() {
  ++host::State().pumpCount;
}

namespace files {

// A name with a directory is taken as it is (a relative one below the current directory); a
// bare name is looked for in the executable's directory, the current directory, the system
// directory and the Windows directory. What is found is reported by its full path.
bool OpenFileExist(const char* name, char* fullPath, size_t size) {
  if (!name || !*name || !fullPath || size == 0) return false;
  fullPath[0] = '\0';
  std::string found;
  if (host::internal::IsPrivateProfile(name)) {
    found = name;
  } else if (host::HasDirectory(name)) {
    host::FindFile(name, &found);
  } else {
    const host::Facts& facts = host::State();
    const std::string places[] = {host::DirectoryOf(facts.modulePath), std::string(),
                                  facts.systemDirectory, facts.windowsDirectory};
    // The empty place is the current directory, which a bare name reaches as it is.
    for (const std::string& place : places) {
      if (host::FindFile(host::Join(place, name), &found)) break;
    }
  }
  if (found.empty() || found.size() >= sys::kOpenFilePath || found.size() >= size) return false;
  CopyTruncated(fullPath, size, found.c_str());
  return true;
}

// The path comes from the host's environment, so it is a host path already.
void AppendToFile(const char* path, const char* text, size_t length) {
  if (!path || !*path) return;
  FILE* file = fopen(path, "ab");
  if (!file) return;
  if (text && length) fwrite(text, 1, length, file);
  fclose(file);
}

}  // namespace files
