#include "tests/e2e/installer_run.h"

#include <ctype.h>
#include <stdio.h>

#include <algorithm>

#include "platform/command_line.h"

namespace e2e {

namespace {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = dir + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(dir.c_str());
}

std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') c = '_';
  }
  return name;
}

std::string TestProgramDir() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return DirectoryOf(std::string(path, length));
}

}  // namespace

std::string ProgramsDir() {
  char path[MAX_PATH];
  DWORD length = GetEnvironmentVariableA(kProgramsDirVariable, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TestProgramDir();
  std::string dir(path, length);
  if (dir.back() == '\\') dir.pop_back();
  return dir;
}

std::string BuiltProgram(const char* name) {
  return ProgramsDir() + "\\" + name;
}

bool InstallerIs32Bit() {
  static const bool is32Bit = [] {
    DWORD type = 0;
    return GetBinaryTypeA(BuiltProgram("tallow.exe").c_str(), &type) && type == SCS_32BIT_BINARY;
  }();
  return is32Bit;
}

REGSAM InstallerView() {
  return InstallerIs32Bit() ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  fclose(file);
}

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  fclose(file);
  return bytes;
}

ScratchDir::ScratchDir(const std::string& tag) {
  static int counter = 0;
  char temp[MAX_PATH];
  DWORD length = GetTempPathA(MAX_PATH, temp);
  std::string base(temp, length);
  if (!base.empty() && base.back() == '\\') base.pop_back();
  // Short names: the installer resolves script paths only up to 127 characters.
  path_ = base + "\\" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(++counter);
  RemoveTree(path_);
  CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchDir::~ScratchDir() {
  RemoveTree(path_);
}

std::vector<std::string> ScratchDir::List() const {
  return ListDirectory(path_);
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

bool WaitPumping(HANDLE object, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
    DWORD result = MsgWaitForMultipleObjects(1, &object, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

bool StartProgram(const std::string& exe, const std::vector<std::string>& args,
                  const std::string& workDir, PROCESS_INFORMATION* process) {
  std::string commandLine = cmdline::QuoteArgument(exe);
  for (const std::string& arg : args) commandLine += " " + cmdline::QuoteArgument(arg);
  std::vector<char> writable(commandLine.begin(), commandLine.end());
  writable.push_back('\0');

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  *process = PROCESS_INFORMATION();
  // Under load Wine has failed a start now and then: once more after a pause.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt) Sleep(kRestartPauseMs);
    if (CreateProcessA(exe.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       workDir.empty() ? nullptr : workDir.c_str(), &startup, process))
      return true;
  }
  return false;
}

RunOutcome AwaitProgram(PROCESS_INFORMATION* process, DWORD timeoutMs) {
  RunOutcome outcome;
  outcome.started = true;
  if (WaitPumping(process->hProcess, timeoutMs)) {
    outcome.finished = true;
    GetExitCodeProcess(process->hProcess, &outcome.exitCode);
  } else {
    TerminateProcess(process->hProcess, 99);
    WaitForSingleObject(process->hProcess, 5000);
  }
  CloseHandle(process->hThread);
  CloseHandle(process->hProcess);
  *process = PROCESS_INFORMATION();
  return outcome;
}

RunOutcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::string& workDir) {
  PROCESS_INFORMATION process;
  if (!StartProgram(exe, args, workDir, &process)) {
    RunOutcome outcome;
    outcome.startError = GetLastError();
    return outcome;
  }
  return AwaitProgram(&process);
}

::testing::AssertionResult RanToCompletion(const RunOutcome& outcome) {
  if (!outcome.started) {
    return ::testing::AssertionFailure()
           << "the program did not start, twice (CreateProcess error " << outcome.startError << ")";
  }
  if (!outcome.finished) {
    return ::testing::AssertionFailure()
           << "the program ran longer than " << kRunTimeoutMs << " ms and was killed";
  }
  if (outcome.exitCode != 0) {
    return ::testing::AssertionFailure() << "exit code " << outcome.exitCode << ", not 0";
  }
  return ::testing::AssertionSuccess();
}

std::string ReadProfile(const std::string& file, const char* section, const char* key) {
  char buffer[4096];
  GetPrivateProfileStringA(section, key, kMissing, buffer, sizeof buffer, file.c_str());
  return buffer;
}

bool RegKeyExists(HKEY root, const std::string& subkey, REGSAM view) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool RegReadRawValue(HKEY root, const std::string& subkey, const char* name, DWORD* type,
                     std::string* data, REGSAM view) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
    return false;
  }
  char buffer[4096];
  DWORD size = sizeof buffer;
  LONG result = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return false;
  data->assign(buffer, size);
  return true;
}

bool RegReadValue(HKEY root, const std::string& subkey, const char* name, DWORD* type,
                  std::string* data, REGSAM view) {
  if (!RegReadRawValue(root, subkey, name, type, data, view)) return false;
  if ((*type == REG_SZ || *type == REG_EXPAND_SZ) && !data->empty() && data->back() == '\0') {
    data->pop_back();
  }
  return true;
}

void RegWriteString(HKEY root, const std::string& subkey, const char* name, const std::string& text,
                    REGSAM view) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

void RegWriteDword(HKEY root, const std::string& subkey, const char* name, DWORD number,
                   REGSAM view) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
}

void RegDeleteTreeIfPresent(HKEY root, const std::string& subkey, REGSAM view) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
  char name[256];
  // Each deletion moves the next child to index 0.
  while (RegEnumKeyA(key, 0, name, sizeof name) == ERROR_SUCCESS) {
    std::string child = subkey + "\\" + name;
    RegDeleteTreeIfPresent(root, child, view);
    if (RegKeyExists(root, child, view)) break;  // cannot be removed; do not loop forever
  }
  RegCloseKey(key);
  RegDeleteKeyExA(root, subkey.c_str(), view, 0);
}

std::map<std::string, std::string> ReadRecord(const std::string& path) {
  std::map<std::string, std::string> record;
  std::string text = ReadFileBytes(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    size_t equals = line.find('=');
    if (equals != std::string::npos) record[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 2;
  }
  return record;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string ToLowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

InstallerTest::InstallerTest()
    : scratch_("te2e"),
      results_(scratch_.File("results.ini")),
      keySubkey_("Software\\TallowE2E\\" + TestName()),
      keyScript_("CURRENT_USER\\" + keySubkey_) {}

void InstallerTest::SetUp() {
  RegDeleteTreeIfPresent(HKEY_CURRENT_USER, keySubkey_);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keySubkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void InstallerTest::TearDown() {
  RegDeleteTreeIfPresent(HKEY_CURRENT_USER, keySubkey_);
  // Removes the common parent when this was the last test key under it.
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\TallowE2E");
}

std::string InstallerTest::Expand(const std::string& scriptText) const {
  std::string text = ReplaceAll(scriptText, "$RESULTS", results_);
  text = ReplaceAll(text, "$DIR", scratch_.path());
  return ReplaceAll(text, "$KEY", keyScript_);
}

std::string InstallerTest::WriteScript(const std::string& scriptText, const char* fileName) {
  std::string path = scratch_.File(fileName);
  WriteFileBytes(path, Expand(scriptText));
  return path;
}

::testing::AssertionResult InstallerTest::RunScript(const std::string& scriptText,
                                                    const char* section) {
  std::vector<std::string> args = {WriteScript(scriptText)};
  if (section) args.push_back(section);
  return RanToCompletion(RunProgram(BuiltProgram("tallow.exe"), args, scratch_.path()));
}

std::string InstallerTest::Result(const char* section, const char* key) const {
  return ReadProfile(results_, section, key);
}

std::string InstallerTest::RunGuarded(const std::string& entries,
                                      const std::string& extraSections) {
  DeleteFileA(results_.c_str());
  ::testing::AssertionResult ran = RunScript(
      "[main]\n"
      "error=guard_failed\n"
      "^$RESULTS{guard}before=1\n" +
      entries +
      "\n"
      "^$RESULTS{guard}after=1\n"
      "[guard_failed]\n"
      "^$RESULTS{guard}failed=1\n" +
      extraSections);
  if (!ran) return std::string("run: ") + ran.message();
  std::string before = Result("guard", "before");
  std::string after = Result("guard", "after");
  std::string failed = Result("guard", "failed");
  if (before == "1" && after == "1" && failed == kMissing) return "went on";
  if (before == "1" && after == kMissing && failed == "1") return "stopped";
  return "before=" + before + " after=" + after + " failed=" + failed;
}

std::string GuardedCaseName(const ::testing::TestParamInfo<GuardedCase>& info) {
  return info.param.name;
}

}  // namespace e2e
