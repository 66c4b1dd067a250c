// diff_driver.exe: the Windows side of the differential test. One process runs a whole batch of
// scripts, because starting Wine costs more than a script's run.
//
//   diff_driver.exe TALLOW_EXE BATCHDIR FIRST COUNT
//
// For each case BATCHDIR\<nnnnn> (FIRST .. FIRST+COUNT-1, five digits): C:\s is made afresh from
// the case's start\ folder, HKCU\Software\TallowDiff is removed, the script is put at
// C:\t\script.ini and tallow.exe (copied to C:\tallow\tallow.exe, where tallow-run places it)
// runs it unattended with the transcript going to the case's wine.log. Afterwards the exit code
// goes to wine.exit, the test key to wine.reg.txt, and C:\s is moved to C:\r\<nnnnn> for the host
// to read.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>

namespace {

constexpr DWORD kRunTimeoutMs = 30000;
constexpr const char* kTestKey = "Software\\TallowDiff";

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = dir + "\\" + name;
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileA(child.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(dir.c_str());
}

bool CopyTree(const std::string& from, const std::string& to) {
  if (!CreateDirectoryA(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ok = CopyTree(from + "\\" + name, to + "\\" + name) && ok;
    else
      ok = CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE) && ok;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return ok;
}

void DeleteKeyTree(HKEY parent, const char* name) {
  HKEY key;
  if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  char child[256];
  for (;;) {
    DWORD length = sizeof child;
    if (RegEnumKeyExA(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    DeleteKeyTree(key, child);
  }
  RegCloseKey(key);
  RegDeleteKeyA(parent, name);
}

// One line per key ("[path]") and per value ("[path] name = data"), in the form the comparer
// writes for the host's registry.
void DumpKey(HKEY key, const std::string& path, FILE* out) {
  fprintf(out, "[%s]\n", path.c_str());
  for (DWORD index = 0;; ++index) {
    char name[16384];
    BYTE data[65536];
    DWORD nameLength = sizeof name, dataLength = sizeof data, type = 0;
    if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data, &dataLength) !=
        ERROR_SUCCESS)
      break;
    fprintf(out, "[%s] %s = type %lu:", path.c_str(), nameLength ? name : "@",
            static_cast<unsigned long>(type));
    for (DWORD i = 0; i < dataLength; ++i) fprintf(out, " %02x", data[i]);
    fputc('\n', out);
  }
  for (DWORD index = 0;; ++index) {
    char child[256];
    DWORD length = sizeof child;
    if (RegEnumKeyExA(key, index, child, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    HKEY sub;
    if (RegOpenKeyExA(key, child, 0, KEY_READ, &sub) != ERROR_SUCCESS) {
      fprintf(out, "[%s\\%s] cannot be opened\n", path.c_str(), child);
      continue;
    }
    DumpKey(sub, path + "\\" + child, out);
    RegCloseKey(sub);
  }
}

bool WriteText(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  fwrite(text.data(), 1, text.size(), file);
  return fclose(file) == 0;
}

// Waits for `object` while answering this thread's messages: the installer's broadcasts to
// top-level windows (the DDE initiate, WM_FONTCHANGE) wait for the driver's window.
bool WaitPumping(HANDLE object, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
    DWORD result = MsgWaitForMultipleObjects(1, &object, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
}

// A hidden top-level window for the whole batch: while a process of the session has one, Wine
// keeps its desktop process (explorer.exe) running, instead of starting it again for each
// installer run, which costs more than a short script's run.
void KeepDesktop() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TallowDiffDriver";
  RegisterClassA(&windowClass);
  CreateWindowA("TallowDiffDriver", "", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                windowClass.hInstance, nullptr);
}

std::string RunCase(const std::string& caseDir, const std::string& name) {
  RemoveTree("C:\\s");
  DeleteKeyTree(HKEY_CURRENT_USER, kTestKey);
  if (!CopyTree(caseDir + "\\start", "C:\\s")) return "start files not copied";
  if (!CopyFileA((caseDir + "\\script.ini").c_str(), "C:\\t\\script.ini", FALSE))
    return "script not copied";
  std::string log = caseDir + "\\wine.log";
  DeleteFileA(log.c_str());
  SetEnvironmentVariableA("TALLOW_LOG", log.c_str());

  char commandLine[] = "C:\\tallow\\tallow.exe C:\\t\\script.ini";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // Wine under load now and then fails to start a process (one in some 700 runs); that is no
  // outcome of the script's, so the start is tried again before the case is given up.
  bool started = false;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt) Sleep(1000);
    started = CreateProcessA("C:\\tallow\\tallow.exe", commandLine, nullptr, nullptr, FALSE, 0,
                             nullptr, "C:\\", &startup, &process);
    if (!started) startError = GetLastError();
  }
  if (!started) return "not started (error " + std::to_string(startError) + ")";
  std::string exit;
  if (WaitPumping(process.hProcess, kRunTimeoutMs)) {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    exit = "exit code " + std::to_string(code);
  } else {
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, 5000);
    exit = "did not end within 30 s";
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  FILE* dump = fopen((caseDir + "\\wine.reg.txt").c_str(), "wb");
  if (!dump) return "registry dump not written";
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DumpKey(key, "TallowDiff", dump);
    RegCloseKey(key);
  }
  fclose(dump);
  std::string kept = "C:\\r\\" + name;
  RemoveTree(kept);
  if (GetFileAttributesA("C:\\s") != INVALID_FILE_ATTRIBUTES && !MoveFileA("C:\\s", kept.c_str()))
    return "scratch folder not kept";
  return exit;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: diff_driver TALLOW_EXE BATCHDIR FIRST COUNT\n");
    return 2;
  }
  std::string batch = argv[2];
  long first = strtol(argv[3], nullptr, 10), count = strtol(argv[4], nullptr, 10);
  CreateDirectoryA("C:\\tallow", nullptr);
  CreateDirectoryA("C:\\t", nullptr);
  CreateDirectoryA("C:\\r", nullptr);
  if (!CopyFileA(argv[1], "C:\\tallow\\tallow.exe", FALSE)) {
    fprintf(stderr, "diff_driver: cannot copy %s\n", argv[1]);
    return 1;
  }
  // Unattended, so that the exit code tells the outcome as tallow-run's does.
  if (!WriteText("C:\\t\\answers.ini", "")) return 1;
  SetEnvironmentVariableA("TALLOW_ANSWERS", "C:\\t\\answers.ini");
  KeepDesktop();
  int failures = 0;
  for (long n = first; n < first + count; ++n) {
    char name[24];
    snprintf(name, sizeof name, "%05ld", n);
    std::string caseDir = batch + "\\" + name;
    std::string outcome = RunCase(caseDir, name);
    if (!WriteText(caseDir + "\\wine.exit", outcome + "\n")) ++failures;
  }
  RemoveTree("C:\\s");
  DeleteKeyTree(HKEY_CURRENT_USER, kTestKey);
  return failures ? 1 : 0;
}
