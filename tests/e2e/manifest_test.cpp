// The shipped installer's manifest names Windows 8.1 and 10/11 as supported systems, so Windows
// tells it the true version (WINVER, DOSVER); a program without those entries is told
// Windows 8 (6.2, build 9200) on any later Windows.
#include <stdio.h>

#include <string>

#include "tests/e2e/installer_run.h"

namespace e2e {
namespace {

// Wine plays the Windows version set for a program's file name under this key.
constexpr const char* kWineAppDefaults = "Software\\Wine\\AppDefaults\\";

constexpr const char* kVersionScript = R"([main]
^$RESULTS{v}winver=%WINVER%
^$RESULTS{v}dosver=%DOSVER%
)";

class ManifestTest : public InstallerTest {
 protected:
  ~ManifestTest() override {
    for (const char* name : {kWithManifest, kWithout}) {
      RegDeleteTreeIfPresent(HKEY_CURRENT_USER, std::string(kWineAppDefaults) + name);
    }
  }

  // Copies `program` as `name` in the scratch directory, which Wine then runs as Windows 10.
  std::string CopyAsWindows10Program(const char* program, const char* name) {
    std::string copy = scratch_.File(name);
    EXPECT_TRUE(CopyFileA(BuiltProgram(program).c_str(), copy.c_str(), FALSE));
    RegWriteString(HKEY_CURRENT_USER, std::string(kWineAppDefaults) + name, "Version", "win10");
    return copy;
  }

  // WINVER and DOSVER as the installer `exe` sees them, e.g. "10.0 71.186".
  std::string Versions(const std::string& exe) {
    DeleteFileA(results_.c_str());
    // The section named, as tallow_strings.exe has another default.
    EXPECT_TRUE(
        RanToCompletion(RunProgram(exe, {WriteScript(kVersionScript), "main"}, scratch_.path())));
    return Result("v", "winver") + " " + Result("v", "dosver");
  }

  static constexpr const char* kWithManifest = "tallow_winver_manifest.exe";
  static constexpr const char* kWithout = "tallow_winver_plain.exe";
};

bool HasManifest(const std::string& exe) {
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  bool found = module && FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  if (module) FreeLibrary(module);
  return found;
}

// The build number of a DOSVER text ("71.186" is 71 * 256 + 186).
int BuildOf(const std::string& versions) {
  int major = 0, minor = 0, high = 0, low = 0;
  if (sscanf(versions.c_str(), "%d.%d %d.%d", &major, &minor, &high, &low) != 4) return -1;
  return high * 256 + low;
}

TEST_F(ManifestTest, WindowsTellsTheInstallerItsTrueVersionOnlyThroughTheManifest) {
  std::string installer = CopyAsWindows10Program("tallow.exe", kWithManifest);
  ASSERT_TRUE(HasManifest(installer));
  std::string versions = Versions(installer);
  EXPECT_EQ(versions.substr(0, 5), "10.0 ") << versions;
  // Windows 10 began with build 10240.
  EXPECT_GE(BuildOf(versions), 10240) << versions;

  // The installer's code with a string table for resources: no manifest.
  std::string plain = CopyAsWindows10Program("tallow_strings.exe", kWithout);
  ASSERT_FALSE(HasManifest(plain));
  EXPECT_EQ(Versions(plain), "6.2 35.240");  // Windows 8, build 9200
}

}  // namespace
}  // namespace e2e
