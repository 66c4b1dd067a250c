// DLL planting: a DLL lying beside tallow.exe or in the current directory (a Downloads folder)
// under the name of a DLL that tallow uses is never loaded.
//
// The runs below take place in a scratch directory holding a copy of the program under test and
// the marker DLL (helper/dll_marker.cpp) under the name of every DLL in dll::kLoadedOnUse.
// Wine's overrides put those names native-first for the run, the order in which Windows searches
// for a DLL that is not one of its KnownDLLs: the program's directory, then the system
// directory.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/system_dlls.h"
#include "tests/e2e/installer_run.h"
#include "tests/e2e/pe_imports.h"

namespace e2e {
namespace {

// The DLLs Windows always takes from the system directory (KnownDLLs): the only ones the
// installer may import.
const char* const kSystemDlls[] = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
                                   "shell32.dll",  "ole32.dll",  "msvcrt.dll"};

constexpr const char* kMarkerDll = "dll_marker.dll";
constexpr const char* kMarkerSuffix = ".loaded";
constexpr const char* kProbe = "system_dll_probe.exe";

// The DLL name without its extension, as Wine's overrides name DLLs.
std::string BaseName(const char* file) {
  std::string name = file;
  return name.substr(0, name.rfind('.'));
}

// Every DLL loaded on use native-first for programs of the file name `program`, for as long as
// this lives: Wine's per-program overrides, the registry form of WINEDLLOVERRIDES (Wine does not
// hand that variable on from the environment a Windows program gives the programs it starts).
class NativeFirst {
 public:
  explicit NativeFirst(const std::string& program)
      : key_("Software\\Wine\\AppDefaults\\" + program) {
    for (const char* file : dll::kLoadedOnUse) {
      RegWriteString(HKEY_CURRENT_USER, key_ + "\\DllOverrides", BaseName(file).c_str(),
                     "native,builtin");
    }
  }
  ~NativeFirst() { RegDeleteTreeIfPresent(HKEY_CURRENT_USER, key_); }
  NativeFirst(const NativeFirst&) = delete;
  NativeFirst& operator=(const NativeFirst&) = delete;

 private:
  std::string key_;
};

// Whether `path` names a file directly in the system directory, or in the 32-bit one of a 64-bit
// Windows (where a 32-bit installer's system DLLs come from).
bool InSystemDirectory(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return false;
  std::string directory = ToLowerAscii(path.substr(0, slash));
  char system[MAX_PATH];
  UINT length = GetSystemDirectoryA(system, MAX_PATH);
  if (directory == ToLowerAscii(std::string(system, length))) return true;
  length = GetSystemWow64DirectoryA(system, MAX_PATH);
  return length > 0 && length < MAX_PATH && directory == ToLowerAscii(std::string(system, length));
}

class DllPlantingTest : public InstallerTest {
 protected:
  // Copies `program`, built beside this test, into the scratch directory as `copyName`, with a
  // marker DLL under the name of every DLL loaded on use; the copy's path.
  std::string PlantBeside(const char* program, const char* copyName) {
    std::string copy = scratch_.File(copyName);
    EXPECT_TRUE(CopyFileA(BuiltProgram(program).c_str(), copy.c_str(), FALSE)) << program;
    for (const char* name : dll::kLoadedOnUse) {
      EXPECT_TRUE(CopyFileA(BuiltProgram(kMarkerDll).c_str(), scratch_.File(name).c_str(), FALSE))
          << name;
    }
    return copy;
  }

  // Starts the copy `copyName` in the scratch directory with the DLLs loaded on use put
  // native-first.
  RunOutcome RunPlanted(const char* copyName, const std::vector<std::string>& args) {
    NativeFirst order(copyName);
    return RunProgram(scratch_.File(copyName), args, scratch_.path());
  }

  // The planted DLLs that were loaded, by the markers they left.
  std::vector<std::string> Loaded() const {
    std::vector<std::string> loaded;
    std::string suffix = kMarkerSuffix;
    for (const std::string& name : scratch_.List()) {
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        loaded.push_back(name.substr(0, name.size() - suffix.size()));
      }
    }
    return loaded;
  }

  std::string Record(const char* section, const char* key) const {
    return ReadProfile(scratch_.File("record.ini"), section, key);
  }
};

// The console tools run from the same folders as the installer: the template tool and the
// checker beside a product's files, the sample's driver beside the installer it starts; the
// stub of setup.exe from wherever a download lands.
TEST(DllImports, InstallerAndToolsImportOnlyDllsWindowsTakesFromTheSystemDirectory) {
  for (const char* program : {"tallow.exe", "tallow_strings.exe", "tallow-res.exe",
                              "tallow-stub.exe", "sample-driver.exe", "check\\tallow-check.exe"}) {
    std::vector<std::string> imported;
    ASSERT_TRUE(ReadImportedDlls(ReadFileBytes(BuiltProgram(program)), &imported)) << program;
    EXPECT_FALSE(imported.empty()) << program;
    for (const std::string& name : imported) {
      bool system = false;
      for (const char* known : kSystemDlls) system = system || ToLowerAscii(name) == known;
      EXPECT_TRUE(system) << program << " imports " << name;
    }
  }
}

// The control that makes the other tests mean something: without any precaution, a program
// that loads one of these DLLs by name gets the planted copy, which leaves its marker.
TEST_F(DllPlantingTest, PlainLoadByNameTakesThePlantedCopy) {
  PlantBeside(kProbe, kProbe);
  ASSERT_TRUE(RanToCompletion(RunPlanted(kProbe, {"plain", scratch_.File("record.ini")})));
  for (const char* name : dll::kLoadedOnUse) {
    EXPECT_EQ(ToLowerAscii(Record("loaded", name)), ToLowerAscii(scratch_.File(name)));
  }
  EXPECT_EQ(Loaded().size(), sizeof dll::kLoadedOnUse / sizeof dll::kLoadedOnUse[0]);
}

// What system DLLs load for themselves by name, after the installer's entry narrowed the search.
TEST_F(DllPlantingTest, RestrictedSearchTakesEveryDllFromTheSystemDirectory) {
  PlantBeside(kProbe, kProbe);
  ASSERT_TRUE(RanToCompletion(RunPlanted(kProbe, {"restricted", scratch_.File("record.ini")})));
  for (const char* name : dll::kLoadedOnUse) {
    std::string loaded = Record("loaded", name);
    EXPECT_TRUE(InSystemDirectory(loaded)) << loaded;
    EXPECT_EQ(ToLowerAscii(loaded.substr(loaded.find_last_of('\\') + 1)), name);
  }
  EXPECT_EQ(Loaded(), std::vector<std::string>());
}

// An SZDD file ("A" mode) whose LZSS stream holds only literals: eight flag bits, all set, before
// each group of up to eight bytes.
std::string Compressed(const std::string& text) {
  std::string file(
      "SZDD\x88\xF0\x27\x33"
      "Ax",
      10);
  for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>(text.size() >> shift);
  for (size_t at = 0; at < text.size(); at += 8) {
    size_t group = text.size() - at < 8 ? text.size() - at : 8;
    file += static_cast<char>((1u << group) - 1);
    file += text.substr(at, group);
  }
  return file;
}

TEST_F(DllPlantingTest, LoaderFunctionsWorkAndComeFromTheSystemDirectory) {
  PlantBeside(kProbe, kProbe);
  const std::string text = "expanded by lz32.dll from the system directory\r\n";
  WriteFileBytes(scratch_.File("source.tx_"), Compressed(text));
  ASSERT_TRUE(RanToCompletion(
      RunPlanted(kProbe, {"loader", scratch_.File("record.ini"), scratch_.File("source.tx_"),
                          scratch_.File("copy.txt")})));
  EXPECT_EQ(ReadFileBytes(scratch_.File("copy.txt")), text);
  EXPECT_EQ(Record("loader", "lz"), std::to_string(text.size()));
  // The planted copies would answer nothing; the real winmm counts the devices.
  EXPECT_NE(Record("loader", "mci").find_first_of("0123456789"), std::string::npos)
      << Record("loader", "mci");
  EXPECT_EQ(Loaded(), std::vector<std::string>());
}

// The installer from a folder holding every planted DLL, on a script that uses each of them: a
// multimedia query (winmm) and a copy that expands a compressed file (lz32).
TEST_F(DllPlantingTest, InstallerLoadsNoPlantedDll) {
  // Named as a downloaded installer often is; the per-program overrides then touch no other run.
  PlantBeside("tallow.exe", "setup.exe");
  const std::string text = "expanded by the installer\r\n";
  WriteFileBytes(scratch_.File("source.tx_"), Compressed(text));
  std::string script = WriteScript(
      "[main]\n"
      "%DEVICES=[sysinfo all quantity]\n"
      "^$RESULTS{r}devices=%DEVICES%\n"
      ":$DIR\\source.tx_=$DIR\\copied\n");
  ASSERT_TRUE(RanToCompletion(RunPlanted("setup.exe", {script})));
  // The planted copies would answer nothing and copy nothing.
  EXPECT_NE(Result("r", "devices").find_first_of("0123456789"), std::string::npos)
      << Result("r", "devices");
  EXPECT_EQ(ReadFileBytes(scratch_.File("copied\\source.tx_")), text);
  EXPECT_EQ(Loaded(), std::vector<std::string>());
}

}  // namespace
}  // namespace e2e
