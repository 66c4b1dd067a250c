/*
 * Builds the sample's install medium in a scratch directory, writes the answers that drive an
 * unattended run, and clears what such a run leaves on the machine. SampleInstall::Default works
 * out the target paths once; the answers writer and the cleanup both take that struct, so the
 * folder installed into is the folder removed. The registry and the Windows folders are shared by
 * the whole machine, unlike the scratch directory, so cleanup has to be called explicitly.
 */
#include "tests/e2e/sample_medium.h"

#include <shlobj.h>
#include <windows.h>

#include "tests/e2e/installer_run.h"

namespace e2e {

namespace {

// Z: is the drive on which Wine by default shows the Unix root, so this is a font of the host
// system.
constexpr const char* kFontFile = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";
constexpr const char* kFontsKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr const char* kSampleFontName = "DejaVu Sans (Tallow Sample)";

std::string ExamplesDir() {
  std::string dir = "Z:" + std::string(TALLOW_TEST_DATA_DIR) + "/../../examples";
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

// Recurses into subfolders. The result of creating `to` is ignored, so an existing folder is
// merged into and files of the same name are overwritten.
void CopyDirectory(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), nullptr);
  for (const std::string& name : ListDirectory(from)) {
    std::string source = from + "\\" + name;
    if (GetFileAttributesA(source.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
      CopyDirectory(source, to + "\\" + name);
    else
      CopyFileA(source.c_str(), (to + "\\" + name).c_str(), FALSE);
  }
}

}  // namespace

SampleInstall SampleInstall::Default() {
  SampleInstall install;
  DWORD type = 0;
  std::string programFiles;
  RegReadValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
               "ProgramFilesDir", &type, &programFiles);
  install.appDir = programFiles + "\\Tallow Sample";
  install.journal = install.appDir + "\\uninstall.ini";
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  install.results = std::string(windows) + "\\tallow-sample.ini";
  char programs[MAX_PATH];
  // On failure startMenuDir stays empty, which RemoveSampleLeftovers takes as nothing to remove.
  if (SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs) == S_OK)
    install.startMenuDir = std::string(programs) + "\\Tallow Sample";
  return install;
}

std::string MakeSampleMedium(const ScratchDir& scratch, int pauseMs) {
  std::string exe = scratch.File("tallow.exe");
  if (!CopyFileA(BuiltProgram("tallow-sample.exe").c_str(), exe.c_str(), FALSE)) return "";
  std::string script = ReadFileBytes(ExamplesDir() + "\\tallow.ini");
  std::string pause = "%PAUSE=700";
  // The replacement works on this exact text: a pauseMs of 50 turns %PAUSE=700 into %PAUSE=50. If
  // the example script's value is edited, the medium is refused here instead of running with the
  // wrong pause.
  if (script.find(pause) == std::string::npos) return "";
  script = ReplaceAll(script, pause, "%PAUSE=" + std::to_string(pauseMs));
  WriteFileBytes(scratch.File("tallow.ini"), script);
  CopyDirectory(ExamplesDir() + "\\files", scratch.File("files"));
  CreateDirectoryA(scratch.File("fonts").c_str(), nullptr);
  CopyFileA(kFontFile, scratch.File("fonts\\DejaVuSans.ttf").c_str(), FALSE);
  return exe;
}

std::string WriteSampleAnswers(const ScratchDir& scratch, const SampleInstall& install,
                               FinishAnswer finish) {
  std::string answers =
      "[language]\r\nresult=4\r\n"
      "[welcome]\r\nresult=4\r\n"
      "[directory]\r\ntext110=" +
      install.appDir +
      "\r\nresult=4\r\n"
      "[options]\r\ncheckbox201=1\r\ncheckbox202=1\r\ncheckbox203=1\r\n"
      "listbox210=Tallow Sample\r\nresult=4\r\n";
  if (finish == FinishAnswer::kFinish) answers += "[finish]\r\ncheckbox201=0\r\nresult=1\r\n";
  // The two kinds get different names, so both files can lie in one scratch directory.
  std::string path =
      scratch.File(finish == FinishAnswer::kFinish ? "answers.ini" : "answers-unfinished.ini");
  WriteFileBytes(path, answers);
  return path;
}

void RemoveSampleLeftovers(const SampleInstall& install) {
  RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, "Software\\TallowSample");
  RegDeleteTreeIfPresent(HKEY_LOCAL_MACHINE, kSampleUninstallKey);
  HKEY fonts;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_SET_VALUE | InstallerView(), &fonts) ==
      ERROR_SUCCESS) {
    RegDeleteValueA(fonts, kSampleFontName);
    RegCloseKey(fonts);
  }
  DeleteFileA(install.results.c_str());
  RemoveDirectoryTree(install.appDir);
  // Paths built from an empty folder name would start with a bare backslash, the root of the
  // current drive.
  if (!install.startMenuDir.empty()) RemoveDirectoryTree(install.startMenuDir);
}

std::string RegisteredUninstallString() {
  DWORD type = 0;
  std::string text;
  if (!RegReadValue(HKEY_LOCAL_MACHINE, kSampleUninstallKey, "UninstallString", &type, &text))
    return "";
  return text;
}

void RemoveDirectoryTree(const std::string& directory) {
  for (const std::string& name : ListDirectory(directory)) {
    std::string path = directory + "\\" + name;
    if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveDirectoryTree(path);
    } else {
      // DeleteFile refuses read-only files, so the attributes are reset first.
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    }
  }
  // Succeeds only on an empty directory, hence after the loop.
  RemoveDirectoryA(directory.c_str());
}

RunOutcome RunCommandLine(const std::string& commandLine, const std::string& workDir) {
  // CreateProcess takes a modifiable command line, so it gets a copy.
  std::string writable = commandLine;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, workDir.c_str(),
                      &startup, &process)) {
    RunOutcome outcome;
    outcome.startError = GetLastError();
    return outcome;
  }
  return AwaitProgram(&process);
}

// Keeps the pointer, not a copy: `name` must outlive the object, as a string literal does.
ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const std::string& value)
    : name_(name) {
  SetEnvironmentVariableA(name, value.c_str());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  // A null value deletes the variable, whatever it held before the scope.
  SetEnvironmentVariableA(name_, nullptr);
}

}  // namespace e2e
