// tallow-host: runs a script on the host platform, without Windows.
//
//   tallow-host script.ini [section]
//
// Drive C: is the directory named by TALLOW_HOST_ROOT (default ./host-root). When
// TALLOW_HOST_REGISTRY names a REGEDIT4 file, the registry is loaded from it before the run and
// saved back after it.
#include <stdlib.h>

#include <string>

#include "app/startup.h"
#include "platform/host/host_platform.h"

int main(int argc, char** argv) {
  host::ResetPlatform();
  const char* root = getenv("TALLOW_HOST_ROOT");
  host::MapDrive('C', root && *root ? root : "host-root");
  const char* registry = getenv("TALLOW_HOST_REGISTRY");
  if (registry && *registry) host::LoadRegFile(registry);

  ConfigureFromCommandLine(argc, argv);
  StartupRoutine();

  if (registry && *registry) host::SaveRegFile(registry);
  return 0;
}
