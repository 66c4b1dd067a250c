// Shell shortcuts on the host: the component model's initialisation counted as Windows counts
// it per thread, shell-link objects that hold the properties the set calls give, and a save
// that writes them with our own shortcut-file writer inside the sandbox.
#include "platform/shell_link.h"

#include <string.h>

#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/host/file_replace.h"
#include "platform/host/file_store.h"
#include "platform/host/host_internal.h"
#include "platform/host/host_platform.h"
#include "platform/host/shell_link_file.h"
#include "platform/paths.h"

namespace shell {

struct ShellLinkObject {
  host::ShellLinkProperties properties;
};

}  // namespace shell

namespace host {
namespace {

struct ShellState {
  int initializations = 0;  // CoInitialize calls not yet undone
  int liveLinks = 0;
  bool refuseComponentModel = false;
  bool refuseShellLinks = false;
};

ShellState& State() {
  static ShellState state;
  return state;
}

}  // namespace

void RefuseComponentModel(bool refuse) {
  State().refuseComponentModel = refuse;
}

void RefuseShellLinks(bool refuse) {
  State().refuseShellLinks = refuse;
}

int ComponentModelInitializations() {
  return State().initializations;
}

int LiveShellLinks() {
  return State().liveLinks;
}

namespace internal {

void ResetShellLinks() {
  State() = ShellState();
}

}  // namespace internal
}  // namespace host

namespace shell {

// The first initialisation of the thread answers S_OK, each further one S_FALSE; both must be
// undone. A refused one (E_OUTOFMEMORY, say) counts nothing.
bool InitializeComponentModel() {
  host::ShellState& state = host::State();
  if (state.refuseComponentModel) return false;
  return state.initializations++ == 0;
}

// Without a matching initialisation CoUninitialize does nothing.
void UninitializeComponentModel() {
  host::ShellState& state = host::State();
  if (state.initializations > 0) --state.initializations;
}

ShellLinkHandle CreateShellLink() {
  if (host::State().refuseShellLinks) return nullptr;
  ++host::State().liveLinks;
  return new ShellLinkObject;
}

void ReleaseShellLink(ShellLinkHandle link) {
  if (!link) return;
  --host::State().liveLinks;
  delete link;
}

// The shell keeps a target as an absolute item list, so a relative text is made full against the
// current directory, as GetFullPathName makes it ("a b" is saved as "C:\a b" from C:\). A
// text that names no file path (a share, one too long) is kept as written.
void SetLinkPath(ShellLinkHandle link, const char* target) {
  char full[sys::kMaxPath];
  link->properties.target = files::FullPathName(target, full, sizeof full) ? full : target;
}

void SetLinkIconLocation(ShellLinkHandle link, const char* path, int index) {
  link->properties.iconPath = path;
  link->properties.iconIndex = index;
}

void SetLinkWorkingDirectory(ShellLinkHandle link, const char* directory) {
  link->properties.workingDirectory = directory;
}

void SetLinkArguments(ShellLinkHandle link, const char* arguments) {
  link->properties.arguments = arguments;
}

void SetLinkDescription(ShellLinkHandle link, const char* description) {
  link->properties.description = description;
}

// The host's ANSI code page is single-byte: one wide character per byte.
bool ShortcutPathFits(const char* path) {
  return strlen(path) < kShortcutPathSize;
}

bool SaveShellLink(ShellLinkHandle link, const char* path) {
  if (!ShortcutPathFits(path)) return false;
  std::string bytes;
  if (host::WriteShellLink(link->properties, &bytes) != host::kShellLinkOk) return false;
  return host::internal::Files().ReplaceFile(path, bytes);
}

}  // namespace shell
