// setup.exe: checks the medium packed behind this program, unpacks it into a private folder,
// runs its installer there with this program's command line, removes the folder and ends with
// the installer's exit code. Its own failures end with 1603, shown in a message box unless the
// run is unattended.
#include <windows.h>

#include "pack/stub/memory.h"
#include "pack/stub/phase_times.h"
#include "pack/stub/private_folder.h"
#include "pack/stub/run_installer.h"
#include "pack/stub/self_file.h"
#include "pack/stub/unpack.h"
#include "pack/stub/wide_text.h"
#include "platform/win32/dll_loading.h"

namespace stub {
namespace {

// What unattended installs expect of a failed one.
constexpr DWORD kExitFailed = 1603;

// As tallow.exe decides: an answers file is named, so nobody is there to read a message.
bool Unattended() {
  wchar_t value[2];
  return GetEnvironmentVariableW(L"TALLOW_ANSWERS", value, 2) > 0;
}

DWORD Fail(const wchar_t* message) {
  if (!Unattended()) MessageBoxW(nullptr, message, L"Setup", MB_OK | MB_ICONERROR);
  return kExitFailed;
}

DWORD Unpacked(const SelfFile& self, const Payload& payload, const wchar_t* folder,
               PhaseTimes* times) {
  UnpackResult unpacked = UnpackCabinet(self, payload.cabinet_offset, payload.cabinet_size, folder);
  times->End(kUnpack);
  switch (unpacked) {
    case UnpackResult::kDone:
      break;
    case UnpackResult::kNoCabinetSupport:
      return Fail(
          L"Setup cannot unpack the product: the system's cabinet support (cabinet.dll) "
          L"is missing.");
    case UnpackResult::kRefusedName:
      return Fail(
          L"This setup file holds a file name that would be written outside its "
          L"folder. Nothing was installed.");
    case UnpackResult::kFailed:
      return Fail(
          L"Setup could not unpack the product into the temporary folder. Nothing was "
          L"installed.");
  }
  DWORD exitCode = kExitFailed;
  bool ran = RunInstaller(folder, payload.installer, payload.arguments, &exitCode);
  times->End(kRun);
  if (!ran) return Fail(L"Setup could not start the product's installer. Nothing was installed.");
  return exitCode;
}

DWORD RunSetup(PhaseTimes* times) {
  SelfFile self;
  Payload payload;
  bool whole = self.Open() && CheckPayload(self, &payload);
  times->End(kCheck);
  if (!whole) {
    return Fail(
        L"This setup file is damaged or incomplete. Nothing was installed.\n\n"
        L"Download it again.");
  }
  wchar_t* units = static_cast<wchar_t*>(Allocate(MAX_PATH * sizeof(wchar_t)));
  if (!units) return kExitFailed;
  WideBuffer folder(units, MAX_PATH);
  if (!CreatePrivateFolder(&folder)) {
    return Fail(L"Setup could not make a folder of its own in the temporary folder.");
  }
  DWORD exitCode = Unpacked(self, payload, folder.text(), times);
  RemoveTree(folder.text());
  times->End(kRemove);
  return exitCode;
}

}  // namespace
}  // namespace stub

// The process's entry, in place of a C runtime's start-up: the stub has no C library.
extern "C" __attribute__((used)) void WinMainCRTStartup() {
  // First of all, before any DLL is loaded by name.
  dll::RestrictSearch();
  stub::PhaseTimes times;
  DWORD exitCode = stub::RunSetup(&times);
  times.Write();
  ExitProcess(exitCode);
}
