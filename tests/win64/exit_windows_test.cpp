// "reboot", "restart" and "shutdown" under Wine without ending anything: for the length of the
// test, this test program's own import of ExitWindowsEx is pointed at a recorder, so the
// installer's code (linked in unchanged) makes its real call with its real arguments and the
// recorder sees them. Wine's ExitWindowsEx would end the processes of the test prefix.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <utility>
#include <vector>

#include "app/builtins.h"
#include "dispatch/dispatcher.h"
#include "script/procedure.h"
#include "script/script_state.h"
#include "script/vars.h"
#include "win_test_support.h"

namespace {

std::vector<std::pair<UINT, DWORD>> exitCalls;

BOOL WINAPI RecordExitWindows(UINT flags, DWORD reason) {
  exitCalls.emplace_back(flags, reason);
  return TRUE;
}

// The slot of this program's import address table through which it calls `function` of `dll`;
// null when it imports no such function.
void** ImportSlot(const char* dll, const char* function) {
  char* base = reinterpret_cast<char*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (lstrcmpiA(base + entry->Name, dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(name->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

// Points an import slot elsewhere for its lifetime.
class ImportPatch {
 public:
  ImportPatch(void** slot, void* replacement) : slot_(slot) {
    if (slot_) original_ = Swap(replacement);
  }
  ~ImportPatch() {
    if (slot_) Swap(original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

 private:
  void* Swap(void* value) {
    DWORD protection;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    void* previous = *slot_;
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    return previous;
  }

  void** slot_;
  void* original_ = nullptr;
};

TEST(ExitWindows, RebootAndRestartAskForARestartShutdownForAShutdownAndTheSectionGoesOn) {
  void** slot = ImportSlot("user32.dll", "ExitWindowsEx");
  ASSERT_NE(slot, nullptr);
  ImportPatch patch(slot, reinterpret_cast<void*>(&RecordExitWindows));
  exitCalls.clear();

  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, sizeof module);
  PrepareScriptState(module);
  TempDir dir;
  ScriptPath = dir.File("script.ini").c_str();
  WriteTextFile(ScriptPath.c_str(), "[main]\nreboot=\nRestart2=\nSHUTDOWN=\n%AFTER=1\n");
  EXPECT_EQ(RunProcedure("main", ProcedureFor(nullptr)), 0);
  int after = Vars->FindVariable("AFTER");
  EXPECT_GE(after, 0);
  ReleaseScriptState();

  // EWX_REBOOT (2) twice, EWX_SHUTDOWN (1); no force flag, reserved 0.
  EXPECT_EQ(exitCalls, (std::vector<std::pair<UINT, DWORD>>{
                           {EWX_REBOOT, 0}, {EWX_REBOOT, 0}, {EWX_SHUTDOWN, 0}}));
}

}  // namespace
